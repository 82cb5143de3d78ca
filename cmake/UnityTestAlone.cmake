# The test files (test_*.cpp) a test tree's unity build (VANTOR_UNITY) compiles alone, each as a file of its
# program, rather than in a batch of its program's test files (cmake/UnityTestSources.cmake): a file the
# batcher refuses and that has to be written so goes on the list, by its path from the repository's root
# (tests/<folder>/test_<name>.cpp). A file named otherwise is a helper, and compiles alone too.
set(VANTOR_UNITY_TEST_ALONE
  # Xlib's macros (None, Bool, Status) would break the files after it.
  tests/host/test_window_clipboard.cpp
)
