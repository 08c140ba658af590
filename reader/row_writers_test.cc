// row_writers_test.cc
#include "gtest/gtest.h"
