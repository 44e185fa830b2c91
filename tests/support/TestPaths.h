// Where the tests find the checkout's fixtures and fake peers and the build's
// own folder. The paths are compiled into one small file of the support
// library (TestPaths.cpp) and read at run time: were they in every test
// file's compile line, a clone in another folder would miss the compiler
// cache for every test batch. The build puts this header in front of every
// test file.
#pragma once

namespace testpaths {

const char* fixtures();   // <checkout>/tests/fixtures
const char* peers();      // <checkout>/tests/peers
const char* binaryDir();  // the build's folder
const char* grabs();      // <build>/grabs
const char* testQpa();    // the offscreen platform on its test screen

}  // namespace testpaths

#define PARLANE_FIXTURES (::testpaths::fixtures())
#define PARLANE_PEERS (::testpaths::peers())
#define PARLANE_BINARY_DIR (::testpaths::binaryDir())
