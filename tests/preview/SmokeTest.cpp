/*
 * Shows that the preview headers compile together; the test itself checks nothing.
 */
#include <gtest/gtest.h>
#include <thread>
#include "PreviewTestSupport.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewBufferPS.h"
TEST(Smoke, Builds) { SUCCEED(); }
