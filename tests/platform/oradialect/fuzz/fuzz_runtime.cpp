// libFuzzer target for the Oracle built-ins that installRuntime registers on
// SQLite, and for SQL text through the translator.
//
// Input: the first byte chooses the mode.
//  - below 0xF0: a call of one ORA_* function (byte % function count), its
//    arguments read from the rest, each a tag byte and its data: NULL, a
//    64-bit integer, a double (infinities included), a text (a length byte,
//    then the bytes), or one of a list of edge values (integer limits, the
//    first and last days of the calendar, the 4000-byte limit...);
//  - 0xF0 and above: the rest is an Oracle expression, run as
//    "select <text> from dual" after translation.
// Invariants checked beyond the sanitizers (no crash, no undefined
// behaviour, no allocation past -malloc_limit_mb):
//  - a call gives one row, or an error whose message is an ORA error (never
//    std::bad_alloc or a library's own text);
//  - the text results of LPAD, RPAD, ||, CONCAT, REPLACE and TO_CHAR stay
//    within the 4000 bytes of a SQL VARCHAR2; other text results within
//    4000 bytes or four times the argument text (UTF-8 case mapping);
//  - a translation fails only with TranslateError.
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace {

struct Function {
    const char* name;
    int minArgs, maxArgs;
    bool bounded; // its text result never passes 4000 bytes
};

const Function kFunctions[] = {
    {"ORA_DIV", 2, 2, false},       {"ORA_CONCAT", 0, 6, true},
    {"ORA_LIKE", 2, 3, false},      {"ORA_ROUND", 1, 2, false},
    {"ORA_TRUNC", 1, 2, false},     {"ORA_MOD", 2, 2, false},
    {"ORA_SIGN", 1, 1, false},      {"ORA_CEIL", 1, 1, false},
    {"ORA_FLOOR", 1, 1, false},     {"ORA_POWER", 2, 2, false},
    {"ORA_TO_CHAR", 1, 2, false},   {"ORA_TO_DATE", 1, 2, false},
    {"ORA_TO_NUMBER", 1, 2, false}, {"ORA_SUBSTR", 2, 3, false},
    {"ORA_INSTR", 2, 4, false},     {"ORA_UPPER", 1, 1, false},
    {"ORA_LOWER", 1, 1, false},     {"ORA_INITCAP", 1, 1, false},
    {"ORA_TRIM", 1, 2, false},      {"ORA_LTRIM", 1, 2, false},
    {"ORA_RTRIM", 1, 2, false},     {"ORA_LPAD", 2, 3, true},
    {"ORA_RPAD", 2, 3, true},       {"ORA_LENGTH", 1, 1, false},
    {"ORA_REPLACE", 2, 3, true},    {"ORA_CHR", 1, 1, false},
    {"ORA_TRANSLATE", 3, 3, false}, {"ORA_ASCII", 1, 1, false},
    {"ORA_EXTRACT", 2, 2, false},   {"ORA_ADD_MONTHS", 2, 2, false},
    {"ORA_LAST_DAY", 1, 1, false},  {"ORA_MONTHS_BETWEEN", 2, 2, false},
    {"ORA_CALC", 0, 6, false},      {"ORA_SUM", 1, 1, false},
    {"ORA_AVG", 1, 1, false},
};
constexpr size_t kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];
constexpr size_t kMaxText = 4000;

const sqlite3_int64 kEdgeIntegers[] = {
    std::numeric_limits<sqlite3_int64>::min(),
    std::numeric_limits<sqlite3_int64>::max(),
    -1,
    0,
    1,
    2,
    12,
    31,
    4000,
    4001,
    9999,
    119988,
    0x10FFFF,
    0xD800,
    2958465,
    -693593,
    2147483647,
    -2147483648LL - 1,
};
const double kEdgeDoubles[] = {
    0.0,    -0.0,     0.5,       -0.5,          1e15,      9.0e15,    1e20,      -1e20,    1e300,     -1e300,
    5e-324, HUGE_VAL, -HUGE_VAL, 2958465.99999, 2958466.0, -693593.0, -693593.5, 45000.75, 1114111.0, 4000.9,
};
const char* const kEdgeTexts[] = {
    "DD/MM/YYYY HH24:MI:SS",
    "YYYY",
    "MM",
    "DD",
    "HH",
    "MI",
    "DAY",
    "MONTH",
    "J",
    "9G999D99",
    "FM990.00",
    "%",
    "_",
    "%a%a%a%a%b",
    "\\",
    "nan",
    "inf",
    "1e999",
    "-1e-999",
    "31/12/9999",
    "01/01/0001",
    "00/00/0000",
    "YEAR",
    "ç",
    "",
};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    template <typename T> T value()
    {
        T v{};
        const size_t k = n < sizeof v ? n : sizeof v;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    std::string text()
    {
        // Length byte 255 takes everything left, so long texts are reachable.
        const size_t len = byte();
        const size_t k = len == 255 || len > n ? n : len;
        std::string s(reinterpret_cast<const char*>(p), k);
        p += k;
        n -= k;
        return s;
    }
};

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "invariant broken: %s\n  %s\n", what, detail.substr(0, 500).c_str());
    std::abort();
}

struct Session {
    sqlite3* db = nullptr;
    vargo::ora::SessionState state;
    std::map<std::pair<size_t, int>, sqlite3_stmt*> calls;
    long long steps = 0;

    Session()
    {
        state.userName = "FUZZ";
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            std::abort();
        vargo::ora::installRuntime(db, &state);
        // Bounds the work of one input (a recursive WITH runs forever).
        sqlite3_progress_handler(
            db, 1000, [](void* s) { return ++static_cast<Session*>(s)->steps > 2000 ? 1 : 0; }, this);
    }

    sqlite3_stmt* call(size_t f, int argc)
    {
        sqlite3_stmt*& st = calls[{f, argc}];
        if (!st) {
            std::string sql = std::string("SELECT ") + kFunctions[f].name + "(";
            for (int i = 0; i < argc; ++i)
                sql += i ? ", ?" : "?";
            sql += ")";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                fail("cannot prepare", sql + ": " + sqlite3_errmsg(db));
        }
        return st;
    }
};

Session& session()
{
    static Session s;
    return s;
}

void fuzzCall(Session& s, Reader in, uint8_t choice)
{
    const size_t f = choice % kFunctionCount;
    const Function& fn = kFunctions[f];
    const int argc = fn.minArgs + in.byte() % (fn.maxArgs - fn.minArgs + 1);
    sqlite3_stmt* st = s.call(f, argc);
    size_t inputText = 0;
    for (int i = 1; i <= argc; ++i) {
        const uint8_t tag = in.byte();
        switch (tag % 6) {
        case 0:
            sqlite3_bind_null(st, i);
            break;
        case 1:
            sqlite3_bind_int64(st, i, in.value<sqlite3_int64>());
            break;
        case 2:
            sqlite3_bind_double(st, i, in.value<double>());
            break;
        case 3: {
            const std::string t = in.text();
            inputText += t.size();
            sqlite3_bind_text(st, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case 4: {
            const uint8_t k = in.byte();
            if (k % 2)
                sqlite3_bind_int64(st, i, kEdgeIntegers[k / 2 % (sizeof kEdgeIntegers / sizeof kEdgeIntegers[0])]);
            else
                sqlite3_bind_double(st, i, kEdgeDoubles[k / 2 % (sizeof kEdgeDoubles / sizeof kEdgeDoubles[0])]);
            break;
        }
        default: {
            const char* t = kEdgeTexts[in.byte() % (sizeof kEdgeTexts / sizeof kEdgeTexts[0])];
            inputText += std::strlen(t);
            sqlite3_bind_text(st, i, t, -1, SQLITE_STATIC);
            break;
        }
        }
    }
    s.steps = 0;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_TEXT) {
            const size_t bytes = size_t(sqlite3_column_bytes(st, 0));
            const size_t limit = fn.bounded ? kMaxText : std::max(kMaxText, 4 * inputText);
            if (bytes > limit)
                fail("text result past its limit", std::string(fn.name) + " gave " + std::to_string(bytes) + " bytes");
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            fail("more than one row", fn.name);
    } else {
        const std::string msg = sqlite3_errmsg(s.db);
        if (msg.rfind("ORA-", 0) != 0)
            fail("error that is no ORA error", std::string(fn.name) + ": " + msg);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void fuzzSql(Session& s, Reader in)
{
    const std::string text(reinterpret_cast<const char*>(in.p), in.n);
    vargo::ora::Translator translator; // a fresh one: the cache would grow with every input
    const vargo::ora::Translated* t = nullptr;
    try {
        t = &translator.translate("select " + text + " from dual");
    } catch (const vargo::ora::TranslateError&) {
        return;
    } catch (const std::exception& e) {
        fail("translation failed with something else than TranslateError", e.what());
    }
    for (const std::string& sql : t->statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            return;
        }
        s.steps = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Session& s = session();
    Reader in{data + 1, size - 1};
    if (data[0] >= 0xF0)
        fuzzSql(s, in);
    else
        fuzzCall(s, in, data[0]);
    return 0;
}
