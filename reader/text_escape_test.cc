// text_escape_test.cc
#include "gtest/gtest.h"
