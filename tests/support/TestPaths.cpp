#include "support/TestPaths.h"

// The one file compiled with the checkout's and the build's paths.
namespace testpaths {

const char* fixtures() { return TESTPATHS_FIXTURES; }
const char* peers() { return TESTPATHS_PEERS; }
const char* binaryDir() { return TESTPATHS_BINARY_DIR; }
const char* grabs() { return TESTPATHS_BINARY_DIR "/grabs"; }
const char* testQpa() { return TESTPATHS_TEST_QPA; }

}  // namespace testpaths
