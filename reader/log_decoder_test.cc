// log_decoder_test.cc
#include "gtest/gtest.h"
