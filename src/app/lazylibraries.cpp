// The program binds the C libraries that the login form does not need (the PostgreSQL
// client, the DES routine, the spreadsheet writer and readers, the DBF writer) when it
// first calls one of their functions, not when it starts: each function below has the
// library's own name and signature and forwards to the library's function, which it looks
// up once. Without them the dynamic loader would map and relocate these libraries and the
// twenty more they use (Kerberos, LDAP, TLS) before the login form could show.
//
// Only the program links this file, in place of the libraries; the tests link the
// libraries themselves. A library that cannot be loaded ends the program with its name,
// as the dynamic loader would have done at start.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <dlfcn.h>
#include <freexl.h>
#include <libpq-fe.h>
#include <mutex>
#include <openssl/des.h>
#include <shapefil.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Holds what is needed to open one shared library on demand and only once. A call to a forwarder
// enters lazySymbol on its first use, which opens the library if no other forwarder has done so,
// finds the function by name and returns its address. The forwarder keeps that address in a local
// static, so later calls go straight to the library. The handle is shared by all forwarders of one
// library and is written only under its once flag. Any failure ends in lazyFail, so a forwarder
// never holds a null address.
struct LazyLibrary {
    // Only records the name; nothing is loaded here, so constructing the six objects below at
    // program start costs no library mapping.
    explicit LazyLibrary(const char *name) : soname(name) {}
    // The pointer is kept, not the text, so it must outlive the object; the string literals passed
    // below last for the whole run. It also serves as the name in the message when loading fails.
    const char *soname;
    // Null until the first lookup succeeds in opening the library. No code here closes it again,
    // which keeps the function addresses saved in the forwarders valid until the process ends.
    void *handle = nullptr;
    // Guards the write to handle. A once_flag can be neither copied nor moved, so the struct can't
    // be either, and lazySymbol has to take it by reference.
    std::once_flag opened;
};

// The number in each of these names is part of the library's binary interface version. The
// forwarders take their signatures from the headers at build time, so a name must be changed
// together with the headers it is built against.
LazyLibrary lazyPq{"libpq.so.5"};
// Opened by whichever of the two DES forwarders runs first. If another library has already brought
// the same libcrypto into the process, dlopen returns that loaded copy instead of mapping a second
// one.
LazyLibrary lazyCrypto{"libcrypto.so.3"};
// Serves the format, workbook and worksheet forwarders alike. Objects made by one of them, such as
// the workbook from workbook_new, are passed to the others, so all must resolve from this one
// handle.
LazyLibrary lazyXlsxWriter{"libxlsxwriter.so.4"};
// Used only for reading .xlsx archives. It has its own once flag, so reading a workbook does not
// open the library that writes them.
LazyLibrary lazyZip{"libzip.so.4"};
// Used for the older .xls format, so a run that opens only .xlsx files never loads it.
LazyLibrary lazyFreeXl{"libfreexl.so.1"};
// Only the library's DBF functions have forwarders. Using another of its functions in the program
// needs a further YK_LAZY line, or the link fails with an undefined symbol.
LazyLibrary lazyShp{"libshp.so.2"};

// Ends the process for both kinds of failure: what is the library's name when opening fails and
// the function's name when the lookup does. Because it is marked noreturn, the callers need no
// path for carrying on with a null pointer.
[[noreturn]] void lazyFail(const char *what, const char *detail)
{
    // dlerror may return null when it has no error recorded, and passing null to %s is undefined,
    // hence the fallback text. A failed load prints, for example, "yk: libzip.so.4: " followed by
    // the loader's message.
    std::fprintf(stderr, "yk: %s: %s\n", what, detail ? detail : "unknown error");
    // Abort rather than an exception: one thrown inside call_once would leave the flag unset, and
    // would otherwise pass through extern "C" functions into callers that expect plain C
    // behaviour.
    std::abort();
}

// Returns the address of one function, opening its library first if needed. If PQexec is the first
// call, the library is opened and PQexec looked up; a first PQclear after that only does the
// lookup; a second PQexec does not come here at all.
void *lazySymbol(LazyLibrary &lib, const char *name)
{
    // The forwarder's static protects only its own function. Two threads making first calls to
    // PQexec and PQstatus both arrive here, so one opens the library while the other waits, and
    // both then see the finished handle without a further lock.
    std::call_once(lib.opened, [&lib] {
        // RTLD_NOW resolves the library's undefined functions during the load, so an incomplete
        // installation shows up here and not in the middle of later work. RTLD_LOCAL keeps its
        // symbols from being offered to libraries loaded afterwards. The name holds no slash, so
        // the loader looks for it on its usual search path.
        lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
        // The message is fetched at once, because a later dl call would replace it.
        if (!lib.handle)
            lazyFail(lib.soname, dlerror());
    });
    // Searching through the handle matters: the program defines a function of the same name, the
    // forwarder itself. A lookup in the global scope could return that one, and the forwarder
    // would then call itself without end. The handle limits the search to the library and its
    // dependencies.
    void *f = dlsym(lib.handle, name);
    // A symbol can in principle have a null address, but the names looked up here are functions to
    // be called, so null is treated as a failure. This is what happens when the installed library
    // lacks a function the program was built with.
    if (!f)
        lazyFail(name, dlerror());
    // Handed back as a plain pointer; the macro casts it to the type of the function declared in
    // the library's header. The name and the type come from the same macro argument, so they
    // cannot drift apart.
    return f;
}

} // namespace

// Each forwarder looks its function up on the first call (a thread-safe local static).
#define YK_LAZY(lib, ret, name, params, args)                                                                          \
    extern "C" ret name params                                                                                         \
    {                                                                                                                  \
        static const auto f = reinterpret_cast<decltype(&name)>(lazySymbol(lib, #name));                               \
        return f args;                                                                                                 \
    }

// PostgreSQL client
YK_LAZY(lazyPq, int, PQbackendPID, (const PGconn *conn), (conn))
YK_LAZY(lazyPq, int, PQcancel, (PGcancel * cancel, char *errbuf, int errbufsize), (cancel, errbuf, errbufsize))
YK_LAZY(lazyPq, void, PQclear, (PGresult * res), (res))
YK_LAZY(lazyPq, char *, PQcmdStatus, (PGresult * res), (res))
YK_LAZY(lazyPq, char *, PQcmdTuples, (PGresult * res), (res))
YK_LAZY(lazyPq, int, PQconsumeInput, (PGconn * conn), (conn))
YK_LAZY(lazyPq, PGresult *, PQcopyResult, (const PGresult *src, int flags), (src, flags))
YK_LAZY(lazyPq, int, PQenterPipelineMode, (PGconn * conn), (conn))
YK_LAZY(lazyPq, char *, PQerrorMessage, (const PGconn *conn), (conn))
YK_LAZY(lazyPq, PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query))
YK_LAZY(lazyPq, PGresult *, PQexecParams,
        (PGconn * conn, const char *command, int nParams, const Oid *paramTypes, const char *const *paramValues,
         const int *paramLengths, const int *paramFormats, int resultFormat),
        (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
YK_LAZY(lazyPq, int, PQexitPipelineMode, (PGconn * conn), (conn))
YK_LAZY(lazyPq, int, PQfmod, (const PGresult *res, int field), (res, field))
YK_LAZY(lazyPq, char *, PQfname, (const PGresult *res, int field), (res, field))
YK_LAZY(lazyPq, void, PQfreeCancel, (PGcancel * cancel), (cancel))
YK_LAZY(lazyPq, void, PQfreemem, (void *ptr), (ptr))
YK_LAZY(lazyPq, int, PQfsize, (const PGresult *res, int field), (res, field))
YK_LAZY(lazyPq, Oid, PQftype, (const PGresult *res, int field), (res, field))
YK_LAZY(lazyPq, PGcancel *, PQgetCancel, (PGconn * conn), (conn))
YK_LAZY(lazyPq, int, PQgetisnull, (const PGresult *res, int row, int field), (res, row, field))
YK_LAZY(lazyPq, int, PQgetlength, (const PGresult *res, int row, int field), (res, row, field))
YK_LAZY(lazyPq, PGresult *, PQgetResult, (PGconn * conn), (conn))
YK_LAZY(lazyPq, char *, PQgetvalue, (const PGresult *res, int row, int field), (res, row, field))
YK_LAZY(lazyPq, int, PQisBusy, (PGconn * conn), (conn))
YK_LAZY(lazyPq, PGresult *, PQmakeEmptyPGresult, (PGconn * conn, ExecStatusType status), (conn, status))
YK_LAZY(lazyPq, int, PQnfields, (const PGresult *res), (res))
YK_LAZY(lazyPq, int, PQntuples, (const PGresult *res), (res))
YK_LAZY(lazyPq, int, PQpipelineSync, (PGconn * conn), (conn))
YK_LAZY(lazyPq, int, PQputCopyData, (PGconn * conn, const char *buffer, int nbytes), (conn, buffer, nbytes))
YK_LAZY(lazyPq, int, PQputCopyEnd, (PGconn * conn, const char *errormsg), (conn, errormsg))
YK_LAZY(lazyPq, char *, PQresStatus, (ExecStatusType status), (status))
YK_LAZY(lazyPq, char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode))
YK_LAZY(lazyPq, char *, PQresultErrorMessage, (const PGresult *res), (res))
YK_LAZY(lazyPq, ExecStatusType, PQresultStatus, (const PGresult *res), (res))
YK_LAZY(lazyPq, int, PQsendPrepare,
        (PGconn * conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes),
        (conn, stmtName, query, nParams, paramTypes))
YK_LAZY(lazyPq, int, PQsendQuery, (PGconn * conn, const char *query), (conn, query))
YK_LAZY(lazyPq, int, PQsendQueryParams,
        (PGconn * conn, const char *command, int nParams, const Oid *paramTypes, const char *const *paramValues,
         const int *paramLengths, const int *paramFormats, int resultFormat),
        (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
YK_LAZY(lazyPq, int, PQsendQueryPrepared,
        (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues, const int *paramLengths,
         const int *paramFormats, int resultFormat),
        (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
YK_LAZY(lazyPq, int, PQsetSingleRowMode, (PGconn * conn), (conn))
YK_LAZY(lazyPq, int, PQsetvalue, (PGresult * res, int tup_num, int field_num, char *value, int len),
        (res, tup_num, field_num, value, len))
YK_LAZY(lazyPq, int, PQsocket, (const PGconn *conn), (conn))
YK_LAZY(lazyPq, ConnStatusType, PQstatus, (const PGconn *conn), (conn))
YK_LAZY(lazyPq, PGTransactionStatusType, PQtransactionStatus, (const PGconn *conn), (conn))
YK_LAZY(lazyPq, unsigned char *, PQunescapeBytea, (const unsigned char *text, size_t *length), (text, length))

// DES (credentials)
YK_LAZY(lazyCrypto, void, DES_ecb_encrypt,
        (const_DES_cblock * input, DES_cblock *output, DES_key_schedule *ks, int enc), (input, output, ks, enc))
YK_LAZY(lazyCrypto, void, DES_set_key_unchecked, (const_DES_cblock * key, DES_key_schedule *schedule), (key, schedule))

// Spreadsheet writer
YK_LAZY(lazyXlsxWriter, void, format_set_align, (lxw_format * format, uint8_t alignment), (format, alignment))
YK_LAZY(lazyXlsxWriter, void, format_set_bold, (lxw_format * format), (format))
YK_LAZY(lazyXlsxWriter, void, format_set_border, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, void, format_set_bottom, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, void, format_set_font_strikeout, (lxw_format * format), (format))
YK_LAZY(lazyXlsxWriter, void, format_set_font_name, (lxw_format * format, const char *name), (format, name))
YK_LAZY(lazyXlsxWriter, void, format_set_font_size, (lxw_format * format, double size), (format, size))
YK_LAZY(lazyXlsxWriter, void, format_set_italic, (lxw_format * format), (format))
YK_LAZY(lazyXlsxWriter, void, format_set_left, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, void, format_set_num_format, (lxw_format * format, const char *num_format),
        (format, num_format))
YK_LAZY(lazyXlsxWriter, void, format_set_right, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, void, format_set_text_wrap, (lxw_format * format), (format))
YK_LAZY(lazyXlsxWriter, void, format_set_top, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, void, format_set_underline, (lxw_format * format, uint8_t style), (format, style))
YK_LAZY(lazyXlsxWriter, char *, lxw_strerror, (lxw_error error_num), (error_num))
YK_LAZY(lazyXlsxWriter, lxw_format *, workbook_add_format, (lxw_workbook * workbook), (workbook))
YK_LAZY(lazyXlsxWriter, lxw_worksheet *, workbook_add_worksheet, (lxw_workbook * workbook, const char *sheetname),
        (workbook, sheetname))
YK_LAZY(lazyXlsxWriter, lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
YK_LAZY(lazyXlsxWriter, lxw_workbook *, workbook_new, (const char *filename), (filename))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_merge_range,
        (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row, lxw_col_t last_col,
         const char *string, lxw_format *format),
        (worksheet, first_row, first_col, last_row, last_col, string, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_set_column,
        (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format *format),
        (worksheet, first_col, last_col, width, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_set_h_pagebreaks, (lxw_worksheet * worksheet, lxw_row_t breaks[]),
        (worksheet, breaks))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_set_row,
        (lxw_worksheet * worksheet, lxw_row_t row, double height, lxw_format *format), (worksheet, row, height, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_write_blank,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_format *format), (worksheet, row, col, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_write_datetime,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime *datetime, lxw_format *format),
        (worksheet, row, col, datetime, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_write_number,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format *format),
        (worksheet, row, col, number, format))
YK_LAZY(lazyXlsxWriter, lxw_error, worksheet_write_string,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char *string, lxw_format *format),
        (worksheet, row, col, string, format))

// Workbook reader (.xlsx is a zip archive)
YK_LAZY(lazyZip, void, zip_discard, (zip_t * archive), (archive))
YK_LAZY(lazyZip, int, zip_fclose, (zip_file_t * file), (file))
YK_LAZY(lazyZip, zip_file_t *, zip_fopen, (zip_t * archive, const char *name, zip_flags_t flags),
        (archive, name, flags))
YK_LAZY(lazyZip, zip_int64_t, zip_fread, (zip_file_t * file, void *buffer, zip_uint64_t length), (file, buffer, length))
YK_LAZY(lazyZip, zip_int64_t, zip_name_locate, (zip_t * archive, const char *name, zip_flags_t flags),
        (archive, name, flags))
YK_LAZY(lazyZip, zip_t *, zip_open, (const char *path, int flags, int *error), (path, flags, error))
YK_LAZY(lazyZip, int, zip_stat, (zip_t * archive, const char *name, zip_flags_t flags, zip_stat_t *stat),
        (archive, name, flags, stat))

// Workbook reader (.xls)
YK_LAZY(lazyFreeXl, int, freexl_close, (const void *handle), (handle))
YK_LAZY(lazyFreeXl, int, freexl_get_cell_value,
        (const void *handle, unsigned int row, unsigned short column, FreeXL_CellValue *value),
        (handle, row, column, value))
YK_LAZY(lazyFreeXl, int, freexl_get_info, (const void *handle, unsigned short what, unsigned int *info),
        (handle, what, info))
YK_LAZY(lazyFreeXl, int, freexl_get_worksheet_name,
        (const void *handle, unsigned short sheet_index, const char **string), (handle, sheet_index, string))
YK_LAZY(lazyFreeXl, int, freexl_open, (const char *path, const void **handle), (path, handle))
YK_LAZY(lazyFreeXl, int, freexl_select_active_worksheet, (const void *handle, unsigned short sheet_index),
        (handle, sheet_index))
YK_LAZY(lazyFreeXl, int, freexl_worksheet_dimensions, (const void *handle, unsigned int *rows, unsigned short *columns),
        (handle, rows, columns))

// DBF writer
YK_LAZY(lazyShp, int, DBFAddField, (DBFHandle handle, const char *name, DBFFieldType type, int width, int decimals),
        (handle, name, type, width, decimals))
YK_LAZY(lazyShp, int, DBFAddNativeFieldType, (DBFHandle handle, const char *name, char type, int width, int decimals),
        (handle, name, type, width, decimals))
YK_LAZY(lazyShp, void, DBFClose, (DBFHandle handle), (handle))
YK_LAZY(lazyShp, DBFHandle, DBFCreateEx, (const char *path, const char *codePage), (path, codePage))
YK_LAZY(lazyShp, int, DBFWriteAttributeDirectly, (DBFHandle handle, int row, int field, void *value),
        (handle, row, field, value))
YK_LAZY(lazyShp, int, DBFWriteDoubleAttribute, (DBFHandle handle, int row, int field, double value),
        (handle, row, field, value))
YK_LAZY(lazyShp, int, DBFWriteIntegerAttribute, (DBFHandle handle, int row, int field, int value),
        (handle, row, field, value))
YK_LAZY(lazyShp, int, DBFWriteLogicalAttribute, (DBFHandle handle, int row, int field, const char value),
        (handle, row, field, value))
YK_LAZY(lazyShp, int, DBFWriteNULLAttribute, (DBFHandle handle, int row, int field), (handle, row, field))
YK_LAZY(lazyShp, int, DBFWriteStringAttribute, (DBFHandle handle, int row, int field, const char *value),
        (handle, row, field, value))
