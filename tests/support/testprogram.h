#pragma once
// The tests of one folder are linked into one program, which runs one test class per
// start: `tests_receipt tst_rkqr [QtTest arguments]`. The tests' sources are compiled in
// batches (tests/support/CMakeLists.txt), each source preceded by this header and by
// YK_TEST_NAME, the name of its file. A test is written as before: it ends with
// QTEST_MAIN (or QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN), which here registers the test
// class under its file's name in place of defining main().
//
// Sources that share a batch share one translation unit, and sources of a folder share a
// program: a test's helpers belong in an anonymous namespace (or are static), so that two
// files may use the same helper names.
#include <QtTest/qtest.h>

// One test class of the program, found by the name of its source file.
struct YkTestEntry {
    using Main = int (*)(int argc, char *argv[]);
    YkTestEntry(const char *name, Main main);

    const char *name;
    Main main;
    const YkTestEntry *next;
};

// Qt's QTEST_*_MAIN macros all expand to this wrapper; it becomes the body of a function
// that the program's main() calls for the test named on its command line.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int ykTestMain_##TestObject(int argc, char *argv[])                                                         \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    static const YkTestEntry ykTestEntry_##TestObject(YK_TEST_NAME, &ykTestMain_##TestObject);
