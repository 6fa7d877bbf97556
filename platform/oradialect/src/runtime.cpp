/*
 * Gives a SQLite connection SQL functions that follow Oracle's rules for NULL, empty text,
 * numbers, dates and error messages. installRuntime registers them, and SQLite then calls them
 * while it runs statements. A scalar call enters through guarded, turns its arguments into
 * optional C++ values, where an empty optional stands for NULL, and passes its answer to SQLite's
 * result calls; errors travel as exceptions until guarded reports them. Functions that count or
 * classify characters work on decoded code points, while size limits are counted in UTF-8 bytes.
 * Arithmetic, SUM and AVG work on decimal digits instead of binary doubles. The clock and user
 * functions read the session state whose pointer was given at registration.
 */
#include "vargo/oradialect/runtime.h"

#include "oradate_p.h"
#include "oradecimal_p.h"
#include "oranumber_p.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vargo::ora {

namespace {

// ---- UTF-8 ---------------------------------------------------------------

std::u32string decode(std::string_view s)
{
    std::u32string out;
    // A character takes at least one byte, so the byte count is an upper bound for the number of
    // characters.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            n = 4;
        } else {
            cp = c; // stray byte: keep it as a character of its own
            n = 1;
        }
        // A sequence that would run past the end of the text is not read: its lead byte becomes a
        // character of its own and the loop moves on by one byte. Without this the loop below
        // would read beyond s.
        if (i + n > s.size()) {
            cp = c;
            n = 1;
        }
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

// The inverse of decode for well-formed text. The size of the code point picks one to four bytes:
// U+00E7 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x27, the bytes C3 A7. A stray byte of
// 0x80 or more that decode kept as a character therefore comes out as two bytes.
std::string encode(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Case mapping for ASCII, Latin-1 and Latin Extended-A, the letters of Portuguese and Spanish text.
char32_t toUpper(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // 0xF7 is the division sign, which sits among the lower-case letters but has no upper case.
    // toLower leaves out the multiplication sign 0xD7 for the same reason.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    // In this block the two cases are neighbours. Mostly the upper case is even, so 0x101 goes to
    // 0x100; in the two oddPairs ranges it is odd, so 0x13A goes to 0x139. The five excluded code
    // points have no such neighbour and stay as they are.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs ? (c % 2 == 0) : (c % 2 == 1))
            return c - 1;
    }
    return c;
}

// Mirrors toUpper with the same ranges and exclusions, so a change to one needs the same change in
// the other. fCase also compares the two results to tell whether a character is a letter.
char32_t toLower(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // Has to come before the pair rule, which would take the even 0x178 for an upper-case letter
    // and return 0x179.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs ? (c % 2 == 1) : (c % 2 == 0))
            return c + 1;
    }
    return c;
}

// ---- argument and result helpers ----------------------------------------

// A VARCHAR2 in SQL holds at most 4000 bytes. Text functions run inside SQL
// statements here, so their results are bounded by that limit (PL/SQL's
// 32,767 does not apply: a procedure call's arguments are evaluated by SQL).
constexpr size_t kMaxText = 4000;

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Oracle's implicit conversion to text; the empty string is NULL.
std::optional<std::string> textOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default: {
        // The length comes from SQLite and not from a terminator, so a text with a zero byte
        // inside, such as one built from ORA_CHR(0), is kept whole.
        const int n = sqlite3_value_bytes(v);
        if (n == 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(n));
    }
    }
}

// An Oracle error on its way to the user, thrown by the function bodies and helpers. It does not
// derive from std::exception, so whoever calls them from a SQLite callback needs a handler for it,
// as guarded and sumStep have.
struct SqlError {
    std::string message;
};

[[noreturn]] void tooLong()
{
    throw SqlError{"ORA-01489: result of string concatenation is too long"};
}

// An integer argument (length, position, occurrence, places) as Oracle takes
// it: truncated. Values beyond any length a function can reach saturate, so
// they behave as "very large" without overflowing. x is finite.
long long wholeOf(double x)
{
    // The limit fits a long long with much room to spare, so callers can add text lengths or month
    // counts to the result without overflow. Fractions go toward zero: 2.9 gives 2 and -2.9 gives
    // -2. Converting a double outside the range of long long would be undefined, hence the check
    // before the cast.
    constexpr double kLimit = 1e15;
    const double t = std::trunc(x);
    if (t > kLimit)
        return (long long)kLimit;
    if (t < -kLimit)
        return -(long long)kLimit;
    return (long long)t;
}

// Oracle's implicit conversion to a number; a text that is not one is
// ORA-01722. An infinity (a SQLite REAL that overflowed, or "1e999") is
// beyond any Oracle NUMBER: ORA-01426.
std::optional<double> numberOf(sqlite3_value* v)
{
    double x = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        // Large integers lose digits here, because a double holds whole numbers exactly only up to
        // 2^53. Callers that must keep them read the integer from the value itself.
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        x = sqlite3_value_double(v);
        break;
    default: {
        const int n = sqlite3_value_bytes(v);
        if (n == 0)
            return std::nullopt;
        auto r = parseNumber(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(n)));
        if (!r)
            throw SqlError{"ORA-01722: invalid number"};
        x = *r;
    }
    }
    if (!std::isfinite(x))
        throw SqlError{"ORA-01426: numeric overflow"};
    return x;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because callers pass strings
// that are destroyed when they return.
void resultText(sqlite3_context* ctx, const std::string& s)
{
    if (s.empty())
        sqlite3_result_null(ctx); // Oracle has no empty string
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Reports an overflow by setting the error on ctx, whereas resultDouble throws. The bound of
// 9.0e15 lies below 2^53, so a whole double under it converts to an integer without loss: 3.0 is
// returned as the integer 3, 2.5 stays a REAL.
void resultNumber(sqlite3_context* ctx, double v)
{
    if (!std::isfinite(v)) {
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return;
    }
    // Whole numbers come back as integers so they read and print as such.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, (sqlite3_int64)v);
    else
        sqlite3_result_double(ctx, v);
}

// The pointer is the one installRuntime registered with each function. It is borrowed: SQLite got
// no destructor for it, so the owner has to keep the state alive as long as the functions can be
// called.
SessionState* state(sqlite3_context* ctx)
{
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

// Wraps a function body so that no SqlError or std::exception leaves it through SQLite's C code,
// which cannot unwind C++ exceptions. The body is a template argument, not a runtime one, so each
// instance is a plain function with the signature SQLite expects.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const SqlError& e) {
        sqlite3_result_error(ctx, e.message.c_str(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The current local time as a day number, built from calendar parts so that it uses the same scale
// as the date functions. joinDays gets whole seconds; the microseconds left over are added as a
// fraction of a day.
double localNowDays()
{
    const auto now = std::chrono::system_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t secs = std::time_t(us / 1000000);
    std::tm local{};
    localtime_r(&secs, &local);
    // std::tm counts years from 1900 and months from 0, while DateParts takes the calendar year
    // and months from 1.
    DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return joinDays(p) + double(us % 1000000) / 86400.0e6;
}

// ---- the functions --------------------------------------------------------

void fSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Oracle's SYSDATE has whole seconds.
    const double d = localNowDays() + state(ctx)->clockOffsetDays;
    // Converts days to seconds, drops the fraction and converts back. The small addition keeps a
    // product that rounding left just below a whole second from falling to the second before.
    sqlite3_result_double(ctx, std::floor(d * 86400.0 + 1e-6) / 86400.0);
}

void fUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, state(ctx)->userName);
}

// ---- arithmetic on the decimal digits --------------------------------------

// A number argument of + - * / and the aggregates: its double and, for an
// INTEGER, the integer itself.
struct Operand {
    double value = 0;
    sqlite3_int64 integer = 0;
    bool isInteger = false;
};

// Reads an argument as numberOf does, but also keeps an INTEGER in its own form, since its double
// may have lost digits. Text that is not a number throws ORA-01722 from numberOf; NULL and empty
// text give an empty optional.
std::optional<Operand> operandOf(sqlite3_value* v)
{
    Operand o;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        o.integer = sqlite3_value_int64(v);
        o.value = double(o.integer);
        o.isInteger = true;
        return o;
    case SQLITE_FLOAT:
        o.value = sqlite3_value_double(v);
        if (!std::isfinite(o.value))
            throw SqlError{"ORA-01426: numeric overflow"};
        return o;
    default: {
        auto x = numberOf(v);
        if (!x)
            return std::nullopt;
        o.value = *x;
        return o;
    }
    }
}

// Prefers the integer over the double, so all digits of an integer beyond 2^53 reach the decimal
// arithmetic.
Decimal decimalOfOperand(const Operand& o)
{
    return o.isInteger ? decimalOf(std::int64_t(o.integer)) : decimalOf(o.value);
}

// Returns a REAL even when the value is whole, unlike resultNumber. It throws on overflow, so it
// may be used only where a caller catches SqlError.
void resultDouble(sqlite3_context* ctx, double v)
{
    if (!std::isfinite(v))
        throw SqlError{"ORA-01426: numeric overflow"};
    sqlite3_result_double(ctx, v);
}

// ORA_CALC(operand..., '<program>'): one arithmetic tree of a statement
// (+ - * /) in postfix: "x" pushes the next operand, an operator combines
// the two values on top. Values in between stay exact decimals; a NULL
// gives NULL, as in Oracle; integers stay integers while they fit, as
// SQLite's own operators keep them, and a division that comes out whole is
// one (Oracle's text of a number has no ".0"). The result is the double
// nearest the decimal one.
// No member initializers: the evaluator's stack is not cleared per call.
struct CalcValue {
    // Valid whenever isNull is false, for integers too, so calcStep can fall back to decimals at
    // any point.
    Decimal decimal;
    // Has a meaning only while isInteger is true; after an overflow in calcStep it holds the
    // wrapped value.
    sqlite3_int64 integer;
    bool isInteger;
    bool isNull;
};

// Sets the three plain fields first because CalcValue has no initializers. Text and REAL arguments
// go through operandOf, which rejects text that is no number and infinite values.
CalcValue calcOperand(sqlite3_value* v)
{
    CalcValue c;
    c.integer = 0;
    c.isInteger = false;
    c.isNull = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        c.isNull = true;
        return c;
    case SQLITE_INTEGER:
        c.integer = sqlite3_value_int64(v);
        c.isInteger = true;
        c.decimal = decimalOf(std::int64_t(c.integer));
        return c;
    default: {
        auto x = operandOf(v);
        if (!x) {
            c.isNull = true;
            return c;
        }
        c.decimal = decimalOf(x->value);
        return c;
    }
    }
}

// Past 38 digits Oracle rounds; here the double nearest the value, read back
// as its shortest text, goes on.
Decimal narrowed(const Decimal& d)
{
    return decimalOf(doubleOf(d));
}

// Combines two values and leaves both operands untouched, so fCalc can store the result over one
// of them. Integers are tried first, then exact decimals, then decimals narrowed to a double's
// digits, and last plain doubles.
CalcValue calcStep(char op, const CalcValue& a, const CalcValue& b)
{
    CalcValue r;
    r.integer = 0;
    r.isInteger = false;
    r.isNull = false;
    // Comes before the test for a zero divisor, so NULL / 0 gives NULL and no error.
    if (a.isNull || b.isNull) {
        r.isNull = true;
        return r;
    }
    if (op == '/') {
        if (b.decimal.mantissa == 0)
            throw SqlError{"ORA-01476: divisor is equal to zero"};
        r.decimal = decimalQuotient(a.decimal, b.decimal);
        // A whole quotient goes on as an integer: 6 / 2 becomes the integer 3 and a following + 1
        // stays in integers, while 7 / 2 remains the decimal 3.5. The bounds lie within 2^53, as
        // in resultNumber.
        if (const auto w = wholeOf(r.decimal); w && *w < 9000000000000000LL && *w > -9000000000000000LL) {
            r.integer = *w;
            r.isInteger = true;
        }
        return r;
    }
    if (a.isInteger && b.isInteger) {
        const bool overflow = op == '+'   ? __builtin_add_overflow(a.integer, b.integer, &r.integer)
                              : op == '-' ? __builtin_sub_overflow(a.integer, b.integer, &r.integer)
                                          : __builtin_mul_overflow(a.integer, b.integer, &r.integer);
        // On overflow the wrapped integer is ignored and the decimals below compute the value
        // again: 9223372036854775807 + 1 gives the decimal 9223372036854775808, with isInteger
        // still false.
        if (!overflow) {
            r.isInteger = true;
            r.decimal = decimalOf(std::int64_t(r.integer));
            return r;
        }
    }
    const Decimal& x = a.decimal;
    // Subtraction is the addition of the negated right operand, so from here on there are only two
    // cases, product and sum.
    const Decimal y = op == '-' ? decimalNeg(b.decimal) : b.decimal;
    auto d = op == '*' ? decimalMul(x, y) : decimalAdd(x, y);
    // An empty result means the exact digits did not fit. The second attempt gives up digits of
    // the operands, which is why it runs only after the exact one has failed.
    if (!d)
        d = op == '*' ? decimalMul(narrowed(x), narrowed(y)) : decimalAdd(narrowed(x), narrowed(y));
    if (!d) {
        // Magnitudes too far apart for 38 digits: the smaller operand lies
        // below the result's last digit.
        const double p = doubleOf(x), q = doubleOf(y);
        d = decimalOf(op == '*' ? p * q : p + q);
    }
    r.decimal = *d;
    return r;
}

// Runs the postfix program held in the last argument over the arguments before it. For 'xx+x*'
// with 1, 2 and 3 it pushes 1 and 2, replaces them by 3, pushes 3 and replaces both by 9. A NULL
// program is an error, while a NULL operand makes the result NULL.
void fCalc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2)
        throw SqlError{"ORA-00909: invalid number of arguments"};
    const auto* program = reinterpret_cast<const char*>(sqlite3_value_text(argv[argc - 1]));
    if (!program)
        throw SqlError{"ORA-00909: invalid number of arguments"};
    constexpr int kStack = 40; // the writer nests past 30 levels
    CalcValue stack[kStack];
    int top = 0;
    int next = 0;
    for (const char* p = program; *p; ++p) {
        if (*p == 'x') {
            // Stops before the last argument, which is the program and not an operand, and before
            // the end of the fixed stack.
            if (next >= argc - 1 || top == kStack)
                throw SqlError{"ORA-00909: invalid number of arguments"};
            stack[top++] = calcOperand(argv[next++]);
            continue;
        }
        if (top < 2 || (*p != '+' && *p != '-' && *p != '*' && *p != '/'))
            throw SqlError{"ORA-00911: invalid character"};
        // The upper value is the right-hand operand, which matters for - and /. The result takes
        // the place of the lower one, so each operator shortens the stack by one.
        stack[top - 2] = calcStep(*p, stack[top - 2], stack[top - 1]);
        --top;
    }
    // A complete program leaves exactly one value and has used every operand. Anything else means
    // that program and arguments do not belong together.
    if (top != 1 || next != argc - 1)
        throw SqlError{"ORA-00909: invalid number of arguments"};
    const CalcValue& r = stack[0];
    if (r.isNull)
        return sqlite3_result_null(ctx);
    if (r.isInteger)
        return sqlite3_result_int64(ctx, r.integer);
    resultDouble(ctx, doubleOf(r.decimal));
}

// Divides on decimal digits and returns a whole quotient as an integer. The NULL test comes first,
// so NULL / 0 is NULL here as well.
void fDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto a = operandOf(argv[0]);
    auto b = operandOf(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    if (b->value == 0)
        throw SqlError{"ORA-01476: divisor is equal to zero"};
    resultNumber(ctx, decimalDiv(decimalOfOperand(*a), decimalOfOperand(*b)));
}

// SUM and AVG (ORA_SUM, ORA_AVG), as aggregates and as window functions:
// the exact sum of the values' decimal digits. Integers alone sum to an
// integer while it fits, as SQLite's SUM does.
struct SumState {
    // Takes in every value, integers included, so it can stand in for integerSum when that
    // overflows or when other types are mixed in.
    DecimalSum sum;
    // Counts the values that are not NULL, less those removed from a window frame. It is the
    // divisor of AVG, and zero means the result is NULL.
    sqlite3_int64 count = 0;
    sqlite3_int64 integerSum = 0;
    // How many of the counted values were INTEGER. The sum is returned as an integer only while
    // this equals count.
    sqlite3_int64 integers = 0;
    // Once set it stays set, even if later removals would bring the sum back into range, because
    // integerSum is no longer updated from then on.
    bool integerOverflow = false;
};

// Finds the state of the current aggregate, or returns null if there is none and create is false,
// or if memory ran out. SQLite releases the bytes without running a destructor, so SumState must
// not come to own memory or other resources.
SumState* sumState(sqlite3_context* ctx, bool create)
{
    // SQLite's aggregate memory is aligned for 8 bytes; the state holds
    // 128-bit integers, which need 16.
    constexpr size_t kAlign = alignof(SumState);
    // Asks for kAlign bytes more than the state needs, so it still fits after the address is
    // rounded up. With an alignment of 16, an address ending in 8 moves up by 8. SQLite returns
    // the same block on later calls for the same aggregate, so the rounded address is the same
    // too.
    void* p = sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState) + kAlign) : 0);
    if (!p)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    // SQLite hands out zeroed memory; a zeroed SumState is a valid empty one.
    return reinterpret_cast<SumState*>((address + kAlign - 1) & ~std::uintptr_t(kAlign - 1));
}

// Shared body of adding a row and of removing one that leaves a window frame. Both directions must
// change the same fields by the same amounts, or a moving frame would drift. It is registered
// without guarded, so it catches SqlError itself.
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv, bool remove)
{
    try {
        auto x = operandOf(argv[0]);
        // NULL and empty text are skipped when added and when removed, so the counters stay in
        // step.
        if (!x)
            return;
        SumState* s = sumState(ctx, true);
        if (!s)
            return sqlite3_result_error_nomem(ctx);
        const Decimal d = decimalOfOperand(*x);
        if (remove)
            s->sum.remove(d, x->value);
        else
            s->sum.add(d, x->value);
        s->count += remove ? -1 : 1;
        if (x->isInteger) {
            s->integers += remove ? -1 : 1;
            if (!s->integerOverflow)
                s->integerOverflow = remove ? __builtin_sub_overflow(s->integerSum, x->integer, &s->integerSum)
                                            : __builtin_add_overflow(s->integerSum, x->integer, &s->integerSum);
        }
    } catch (const SqlError& e) {
        sqlite3_result_error(ctx, e.message.c_str(), -1);
    }
}

void sumAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sumStep(ctx, argc, argv, false);
}

void sumRemove(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sumStep(ctx, argc, argv, true);
}

// Serves as the final step and as the current value of a window, so it only reads the state:
// SQLite may ask for a value, then add or remove rows and ask again.
template <bool Average> void sumResult(sqlite3_context* ctx)
{
    const SumState* s = sumState(ctx, false);
    // There is no state if no value was ever added, and the count is zero if the frame has lost
    // all of its values; both give NULL, not 0.
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    if (Average) {
        // While the sum is exact, the division works on decimal digits: the values 1 and 2 give 3
        // / 2 = 1.5. Otherwise the division is done in doubles.
        const double avg = s->sum.exact() ? decimalDiv(s->sum.decimal(), decimalOf(std::int64_t(s->count)))
                                          : s->sum.value() / double(s->count);
        return sqlite3_result_double(ctx, avg);
    }
    // SUM over 1 and 2 returns the integer 3, while a single REAL or text among the values makes
    // the result a REAL.
    if (s->integers == s->count && !s->integerOverflow)
        return sqlite3_result_int64(ctx, s->integerSum);
    const double v = s->sum.value();
    if (!std::isfinite(v))
        return sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
    sqlite3_result_double(ctx, v);
}

// NULL adds nothing, so 'a' joined with NULL is 'a', and the result is NULL only if all arguments
// are. The length is checked in bytes before each append, so s never grows beyond kMaxText.
void fConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::string s;
    for (int i = 0; i < argc; ++i) {
        if (auto t = textOf(argv[i])) {
            if (s.size() + t->size() > kMaxText)
                tooLong();
            s += *t;
        }
    }
    resultText(ctx, s);
}

// A LIKE pattern read once: literal characters, "_" (one character) and "%"
// (any run, consecutive ones merged).
struct LikeToken {
    enum Kind { Char, One, Any } kind;
    char32_t c = 0;
};

std::vector<LikeToken> likePattern(const std::u32string& p, char32_t esc, bool hasEsc)
{
    std::vector<LikeToken> out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (hasEsc && c == esc) {
            if (i + 1 >= p.size())
                throw SqlError{"ORA-01424: missing or illegal character following the escape character"};
            out.push_back({LikeToken::Char, p[++i]});
        } else if (c == U'%') {
            if (out.empty() || out.back().kind != LikeToken::Any)
                out.push_back({LikeToken::Any, 0});
        } else {
            out.push_back({c == U'_' ? LikeToken::One : LikeToken::Char, c});
        }
    }
    return out;
}

// Matching without recursion: on a mismatch only the latest "%" takes one more
// character, which finds a match whenever one exists. Time is bounded by
// text length times pattern length, whatever the pattern.
bool likeMatch(const std::u32string& s, const std::vector<LikeToken>& p)
{
    size_t si = 0, pi = 0;
    // starP is the latest % in the pattern, and starS is where the text after its run currently
    // begins. For 'abab' and '%ab' the first ab matches but text is left over, so starS moves to
    // 1, where b fails, and then to 2, where ab matches up to the end.
    size_t starP = std::string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == LikeToken::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi].kind == LikeToken::One || p[pi].c == s[si])) {
            ++si;
            ++pi;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // With the text used up, a remaining % can still match an empty run, but any other token left
    // over means no match.
    while (pi < p.size() && p[pi].kind == LikeToken::Any)
        ++pi;
    return pi == p.size();
}

// A NULL text, pattern or escape gives NULL instead of 0. All parts are decoded first, so _ stands
// for one character, not one byte, and the escape length is counted in characters.
void fLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto v = textOf(argv[0]);
    auto p = textOf(argv[1]);
    if (!v || !p)
        return sqlite3_result_null(ctx);
    char32_t esc = 0;
    bool hasEsc = false;
    if (argc > 2) {
        auto e = textOf(argv[2]);
        if (!e)
            return sqlite3_result_null(ctx);
        std::u32string ed = decode(*e);
        if (ed.size() != 1)
            throw SqlError{"ORA-01425: escape character must be character string of length 1"};
        esc = ed[0];
        hasEsc = true;
    }
    sqlite3_result_int(ctx, likeMatch(decode(*v), likePattern(decode(*p), esc, hasEsc)) ? 1 : 0);
}

// ROUND and TRUNC: a text second argument is a date unit, otherwise a number of places.
template <bool Round> void fRoundTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        auto unit = textOf(argv[1]);
        if (!unit)
            return sqlite3_result_null(ctx);
        // Text that reads as a number is no date unit: a second argument of '2' goes on to the
        // places below, while 'MM' is passed to truncDate.
        if (!parseNumber(*unit)) {
            auto r = truncDate(*x, *unit, Round);
            if (!r)
                throw SqlError{"ORA-01899: bad precision specifier"};
            return resultNumber(ctx, *r);
        }
    }
    int places = 0;
    if (argc > 1) {
        auto n = numberOf(argv[1]);
        if (!n)
            return sqlite3_result_null(ctx);
        // Beyond a thousand places either way every double is unchanged or zero.
        places = int(std::clamp(wholeOf(*n), -1000LL, 1000LL));
    }
    // An integer has no decimals to cut, so it is returned from the original value and keeps
    // digits that the double in x may have lost. Negative places go on, as they change integers
    // too: rounding 1234 to -2 places gives 1200.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    resultNumber(ctx, Round ? roundDecimal(*x, places) : truncDecimal(*x, places));
}

void fMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto m = numberOf(argv[0]);
    auto n = numberOf(argv[1]);
    if (!m || !n)
        return sqlite3_result_null(ctx);
    // Oracle defines MOD(m, 0) as m. This also keeps a zero divisor away from the % below.
    if (*n == 0)
        return resultNumber(ctx, *m);
    // Integers are computed on their original values, without a detour through double. C++ gives
    // the remainder the sign of the dividend, as MOD does: -7 and 3 give -1.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        // Any integer is a multiple of -1; the smallest one % -1 would trap.
        return sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
    }
    const double ratio = *m / *n;
    if (!(std::fabs(ratio) < 1e15)) {
        // The quotient has no fraction digits a double could show: the exact
        // remainder of the binary values, with the sign of m as Oracle's.
        return resultNumber(ctx, std::fmod(*m, *n));
    }
    // m - n * TRUNC(m / n), on decimal digits so MOD(5.2, 0.1) is 0 as in Oracle.
    const double q = truncDecimal(roundDecimal(ratio, 12), 0);
    resultNumber(ctx, roundDecimal(*m - *n * q, 12));
}

void fSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, *x > 0 ? 1 : *x < 0 ? -1 : 0);
}

void fCeil(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    // Rounding to 15 places first removes binary noise: 3.0000000000000004, a possible result of
    // double arithmetic, becomes 3 and not 4. fFloor does the same, so 2.9999999999999996 gives 3
    // and not 2.
    resultNumber(ctx, std::ceil(roundDecimal(*x, 15)));
}

void fFloor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, std::floor(roundDecimal(*x, 15)));
}

void fPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto x = numberOf(argv[0]);
    auto y = numberOf(argv[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    // A negative base needs a whole exponent, and zero has no negative power.
    if ((*x < 0 && *y != std::trunc(*y)) || (*x == 0 && *y < 0))
        throw SqlError{"ORA-01428: argument is out of range"};
    // With the two cases above ruled out, a result that is not finite comes from overflow, which
    // resultNumber reports.
    resultNumber(ctx, std::pow(*x, *y));
}

// Without a mask the value is converted as in a concatenation. With a mask the first argument has
// to be a number or text that reads as one, and the mask alone decides whether it is printed as a
// date or as a number.
void fToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (argc < 2) {
        auto t = textOf(argv[0]);
        return t ? resultText(ctx, *t) : sqlite3_result_null(ctx);
    }
    auto mask = textOf(argv[1]);
    if (!mask)
        return sqlite3_result_null(ctx);
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    // A value carries no date type here: the mask decides.
    if (isDateMask(*mask)) {
        auto s = formatDate(*x, *mask);
        if (!s)
            throw SqlError{"ORA-01821: date format not recognized: " + mask->substr(0, 100)};
        if (s->size() > kMaxText)
            throw SqlError{"ORA-01801: date format is too long for internal buffer"};
        return resultText(ctx, *s);
    }
    auto s = formatNumber(*x, *mask);
    if (!s || s->size() > kMaxText)
        throw SqlError{"ORA-01481: invalid number format model: " + mask->substr(0, 100)};
    resultText(ctx, *s);
}

void fToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    // The mask is ignored in this case, and the value is returned as a REAL even if it was an
    // integer.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // Already a date value (days).
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    }
    auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    // Uses the same shifted clock as ORA_SYSDATE, so parts missing from the text are filled in
    // from the session's date and not the machine's.
    const double today = localNowDays() + state(ctx)->clockOffsetDays;
    std::string error;
    std::optional<double> r;
    if (argc > 1) {
        auto mask = textOf(argv[1]);
        if (!mask)
            return sqlite3_result_null(ctx);
        r = parseDate(*text, *mask, today, &error);
    } else {
        // The session's date format is dd/mm/yyyy; a time may follow.
        r = parseDate(*text, "DD/MM/YYYY HH24:MI:SS", today, &error);
        // The longer format is tried first, and the date alone only if that fails, so both kinds
        // of text are accepted without a mask.
        if (!r)
            r = parseDate(*text, "DD/MM/YYYY", today, &error);
    }
    if (!r)
        throw SqlError{error};
    sqlite3_result_double(ctx, *r);
}

// The mask serves only to tell which character groups digits and which is the decimal point; the
// text is not checked against its digit places. '1.234,56' with '9G999D99' loses the point and
// turns the comma into a point, so 1234.56 is parsed. An argument that is not text ignores the
// mask.
void fToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc > 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // With a numeric mask: G/D are the session's "." and ",", while a mask
        // written with "," and "." uses them literally.
        auto text = textOf(argv[0]);
        auto mask = textOf(argv[1]);
        if (!text || !mask)
            return sqlite3_result_null(ctx);
        std::string m = *mask;
        // Lets a mask written in lower case be recognized by the search for D and G below.
        for (char& c : m)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        const bool nls = m.find('D') != std::string::npos || m.find('G') != std::string::npos;
        const char group = nls ? '.' : ',';
        const char point = nls ? ',' : '.';
        std::string clean;
        for (char c : *text) {
            if (c == group || c == '$' || c == ' ')
                continue;
            clean += c == point ? '.' : c;
        }
        auto r = parseNumber(clean);
        if (!r)
            throw SqlError{"ORA-01722: invalid number"};
        return resultNumber(ctx, *r);
    }
    auto x = numberOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    // Returned from the original value, because x may have lost digits of a large integer.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    resultNumber(ctx, *x);
}

// Positions and lengths count characters. A negative position counts from the end: for 'abcdef'
// and -2 the position becomes 6 - 2 + 1 = 5, which leaves 'ef'. A start outside the text or a
// length below 1 gives NULL.
void fSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    auto p = numberOf(argv[1]);
    if (!s || !p)
        return sqlite3_result_null(ctx);
    std::u32string u = decode(*s);
    const long long n = (long long)u.size();
    long long pos = wholeOf(*p);
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = n + pos + 1;
    if (pos < 1 || pos > n)
        return sqlite3_result_null(ctx);
    long long len = n - pos + 1;
    if (argc > 2) {
        auto l = numberOf(argv[2]);
        if (!l)
            return sqlite3_result_null(ctx);
        // Limits the length to what remains after pos, so a very large argument simply means the
        // rest of the text.
        len = std::min(wholeOf(*l), len);
        if (len < 1)
            return sqlite3_result_null(ctx);
    }
    resultText(ctx, encode(std::u32string_view(u).substr(size_t(pos - 1), size_t(len))));
}

// Returns the position, counted in characters from 1, of the requested occurrence, or 0 if there
// is none. Overlapping matches count, as the search moves by one character: the second 'aa' in
// 'aaa' is at 2.
void fInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    auto sub = textOf(argv[1]);
    if (!s || !sub)
        return sqlite3_result_null(ctx);
    long long pos = 1, occ = 1;
    if (argc > 2) {
        auto p = numberOf(argv[2]);
        if (!p)
            return sqlite3_result_null(ctx);
        pos = wholeOf(*p);
    }
    if (argc > 3) {
        auto o = numberOf(argv[3]);
        if (!o)
            return sqlite3_result_null(ctx);
        occ = wholeOf(*o);
        if (occ < 1)
            throw SqlError{"ORA-01428: argument is out of range"};
    }
    if (pos == 0)
        return sqlite3_result_int(ctx, 0);
    const std::u32string u = decode(*s), w = decode(*sub);
    const long long n = (long long)u.size(), m = (long long)w.size();
    // Checks both ends itself, because the backward search can begin at a place where the searched
    // text no longer fits.
    auto at = [&](long long i) { return i >= 0 && i + m <= n && u.compare(size_t(i), size_t(m), w) == 0; };
    if (pos > 0) {
        for (long long i = pos - 1; i + m <= n; ++i)
            if (at(i) && --occ == 0)
                return sqlite3_result_int64(ctx, i + 1);
    } else {
        // A position of -1 starts at the last character. For 'banana' and 'na' that is index 5,
        // where two characters do not fit; index 4 matches and gives 5. A start before the text
        // gives a negative index, so the loop does not run and the result is 0.
        for (long long i = n + pos; i >= 0; --i)
            if (at(i) && --occ == 0)
                return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
}

template <int Mode> // 0 upper, 1 lower, 2 initcap
void fCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    std::u32string u = decode(*s);
    bool startOfWord = true;
    for (char32_t& c : u) {
        if (Mode == 0) {
            c = toUpper(c);
        } else if (Mode == 1) {
            c = toLower(c);
        } else {
            // A character belongs to a word if it has two cases or is a digit; anything else makes
            // the next character a start. So "o'neil" becomes "O'Neil", while "2nd" keeps its
            // small n because the digit has already begun the word.
            const bool alnum = toUpper(c) != toLower(c) || (c >= '0' && c <= '9');
            c = startOfWord ? toUpper(c) : toLower(c);
            startOfWord = !alnum;
        }
    }
    resultText(ctx, encode(u));
}

template <int Side> // 0 both, 1 left, 2 right
void fTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // A set of single characters, not a text to match as a whole: trimming 'xy' from the left of
    // 'xyxab' removes x, y and x and leaves 'ab'. If nothing is left, the result is NULL through
    // resultText.
    std::u32string set = U" ";
    if (argc > 1) {
        auto t = textOf(argv[1]);
        if (!t)
            return sqlite3_result_null(ctx);
        set = decode(*t);
    }
    std::u32string u = decode(*s);
    size_t b = 0, e = u.size();
    if (Side != 2)
        while (b < e && set.find(u[b]) != std::u32string::npos)
            ++b;
    if (Side != 1)
        while (e > b && set.find(u[e - 1]) != std::u32string::npos)
            --e;
    resultText(ctx, encode(std::u32string_view(u).substr(b, e - b)));
}

template <bool Left> void fPad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    auto n = numberOf(argv[1]);
    if (!s || !n)
        return sqlite3_result_null(ctx);
    std::u32string pad = U" ";
    if (argc > 2) {
        auto p = textOf(argv[2]);
        if (!p)
            return sqlite3_result_null(ctx);
        pad = decode(*p);
    }
    const long long width = wholeOf(*n);
    if (width < 1)
        return sqlite3_result_null(ctx);
    const std::u32string u = decode(*s);
    // In SQL the result is cut at the 4000 bytes of a VARCHAR2, silently, as
    // Oracle's LPAD and RPAD do. Oracle's documentation says only that the
    // result is a VARCHAR2; the cut is taken as padding to the longest length
    // that fits, so LPAD keeps the end of the text as a shorter pad would.
    size_t chars = size_t(std::min<long long>(width, (long long)kMaxText));
    for (;;) {
        std::u32string r;
        // Text that is already long enough is cut at its end for both LPAD and RPAD: 'abcdef' at
        // width 3 gives 'abc'.
        if (u.size() >= chars) {
            r = u.substr(0, chars);
        } else {
            std::u32string fill;
            fill.reserve(chars - u.size());
            // Repeats the pad from its first character and cuts it where the width is reached: '7'
            // padded on the left to 4 with 'ab' gives 'aba7'. The pad has at least one character,
            // since textOf turns empty text into NULL, so the modulo never divides by zero.
            while (fill.size() + u.size() < chars)
                fill += pad[fill.size() % pad.size()];
            r = Left ? fill + u : u + fill;
        }
        std::string text = encode(r);
        if (text.size() <= kMaxText)
            return resultText(ctx, text);
        // Multi-byte characters: drop as many characters as there are bytes too many, at most.
        chars -= std::max<size_t>(1, (text.size() - kMaxText + 3) / 4);
    }
}

void fLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, sqlite3_int64(decode(*s).size()));
}

// Works on bytes without decoding, since in well-formed UTF-8 a match cannot begin inside another
// character. A missing or NULL replacement removes the matches, and a NULL search text returns the
// text unchanged.
void fReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    auto from = textOf(argv[1]);
    std::string to;
    if (argc > 2)
        if (auto t = textOf(argv[2]))
            to = *t;
    if (!from)
        return resultText(ctx, *s);
    std::string r;
    size_t i = 0;
    for (;;) {
        const size_t k = s->find(*from, i);
        if (k == std::string::npos) {
            r.append(*s, i, std::string::npos);
            break;
        }
        r.append(*s, i, k - i);
        r += to;
        // The search goes on behind the match and never looks at inserted text, so it ends even if
        // the replacement contains the search text. 'aaa' with 'aa' replaced by 'b' gives 'ba'.
        i = k + from->size();
        // Checked inside the loop so that a growing result stops early. Text that was over the
        // limit from the start is accepted as long as the replacement does not make it longer.
        if (r.size() > kMaxText && r.size() > s->size())
            tooLong();
    }
    if (r.size() > kMaxText && r.size() > s->size())
        tooLong();
    resultText(ctx, r);
}

// TRANSLATE(text, from, to): each character of `from` becomes the character at
// the same place in `to`, or disappears when `to` is shorter.
void fTranslate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    auto from = textOf(argv[1]);
    auto to = textOf(argv[2]);
    if (!s || !from || !to)
        return sqlite3_result_null(ctx);
    const std::u32string f = decode(*from), t = decode(*to);
    std::u32string out;
    for (char32_t c : decode(*s)) {
        // The first place counts if a character occurs in from more than once. For 'abc', 'ab' and
        // 'x', a becomes x, b has no partner and is dropped, and c is not listed and stays: 'xc'.
        const size_t k = f.find(c);
        if (k == std::u32string::npos)
            out += c;
        else if (k < t.size())
            out += t[k];
    }
    resultText(ctx, encode(out));
}

void fChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto n = numberOf(argv[0]);
    if (!n)
        return sqlite3_result_null(ctx);
    // A Unicode code point; surrogate halves are no characters.
    if (!(*n >= 0 && *n < 0x110000) || (*n >= 0xD800 && *n < 0xE000))
        throw SqlError{"ORA-01428: argument is out of range"};
    // The fraction is cut only after the range check, so 65.7 gives the character 65.
    const long c = long(*n);
    // The explicit length of 1 is needed: with a length of -1 SQLite would stop at the zero byte
    // and return empty text.
    if (c == 0)
        return sqlite3_result_text(ctx, "\0", 1, SQLITE_STATIC);
    resultText(ctx, encode(std::u32string(1, char32_t(c))));
}

void fAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // front() has a character to return because textOf never yields empty text. The result is the
    // code point, the counterpart of ORA_CHR, and not the first byte.
    sqlite3_result_int64(ctx, sqlite3_int64(decode(*s).front()));
}

void fExtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto unit = textOf(argv[0]);
    auto d = numberOf(argv[1]);
    if (!unit || !d)
        return sqlite3_result_null(ctx);
    // The unit below is compared exactly, so it has to arrive in upper case; any other text is an
    // error, but a NULL unit or date gives NULL.
    const DateParts p = splitDays(*d);
    int v = 0;
    if (*unit == "YEAR")
        v = p.year;
    else if (*unit == "MONTH")
        v = p.month;
    else if (*unit == "DAY")
        v = p.day;
    else if (*unit == "HOUR")
        v = p.hour;
    else if (*unit == "MINUTE")
        v = p.minute;
    else if (*unit == "SECOND")
        v = p.second;
    else
        throw SqlError{"ORA-00907: invalid EXTRACT unit " + *unit};
    sqlite3_result_int(ctx, v);
}

// Counts months from year 0 to carry over years: November 2023 plus 3 is 2023 * 12 + 10 + 3 =
// 24289, which is year 2024 with remainder 1, February. The time of day passes through in p.
double addMonths(double d, long long months)
{
    DateParts p = splitDays(d);
    const bool lastDay = p.day == daysInMonth(p.year, p.month);
    // Months are saturated at 1e15 by wholeOf: no overflow here, and any
    // year outside 1..9999 is refused by joinDays.
    const long long m = (long long)p.year * 12 + (p.month - 1) + months;
    // Division in C++ rounds toward zero, so negative counts need the shift by 11 to round down:
    // -1 gives year -1 and not 0, and the range check refuses it.
    const long long year = m >= 0 ? m / 12 : (m - 11) / 12;
    if (year < 1 || year > 9999)
        throw DateRangeError();
    p.year = int(year);
    p.month = int(m - year * 12) + 1;
    const int dim = daysInMonth(p.year, p.month);
    // The last day of a month stays the last day: 28 February 2023 plus one month is 31 March. A
    // day the target month lacks is cut to its end, so 30 January plus one month is 28 or 29
    // February.
    if (lastDay || p.day > dim)
        p.day = dim;
    return joinDays(p);
}

void fAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto d = numberOf(argv[0]);
    auto n = numberOf(argv[1]);
    if (!d || !n)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, addMonths(*d, wholeOf(*n)));
}

void fLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto d = numberOf(argv[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    DateParts p = splitDays(*d);
    // Only the day changes, so the hour, minute and second of the argument are kept.
    p.day = daysInMonth(p.year, p.month);
    sqlite3_result_double(ctx, joinDays(p));
}

void fMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto a = numberOf(argv[0]);
    auto b = numberOf(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    const DateParts p = splitDays(*a), q = splitDays(*b);
    double months = (p.year - q.year) * 12.0 + (p.month - q.month);
    const bool bothLast = p.day == daysInMonth(p.year, p.month) && q.day == daysInMonth(q.year, q.month);
    // Equal days, or the last day of both months, give a whole number and the time of day is
    // ignored. 31 March and 28 February 2023 are exactly 1 apart.
    if (p.day != q.day && !bothLast) {
        const double fa = p.day + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
        const double fb = q.day + (q.hour * 3600 + q.minute * 60 + q.second) / 86400.0;
        // The rest is counted in months of 31 days, whatever their real length: from 1 February to
        // 15 March, both at midnight, is 1 + 14 / 31, about 1.45.
        months += (fa - fb) / 31.0;
    }
    sqlite3_result_double(ctx, months);
}

// One registration. SQLite selects a function by name and argument count, so optional arguments
// need one entry per count or -1, and the body then looks at argc.
struct FunctionDef {
    const char* name;
    int args; // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // Tells SQLite that equal arguments give equal results, which lets it reuse a result within a
    // statement. It has to be false for a function that reads the clock or the session state.
    bool deterministic;
};

const FunctionDef kFunctions[] = {
    {"ORA_SYSDATE", 0, guarded<fSysdate>, false},
    {"ORA_USER", 0, guarded<fUser>, false},
    {"ORA_CALC", -1, guarded<fCalc>, true},
    {"ORA_DIV", 2, guarded<fDiv>, true},
    {"ORA_CONCAT", -1, guarded<fConcat>, true},
    {"ORA_LIKE", 2, guarded<fLike>, true},
    {"ORA_LIKE", 3, guarded<fLike>, true},
    {"ORA_ROUND", 1, guarded<fRoundTrunc<true>>, true},
    {"ORA_ROUND", 2, guarded<fRoundTrunc<true>>, true},
    {"ORA_TRUNC", 1, guarded<fRoundTrunc<false>>, true},
    {"ORA_TRUNC", 2, guarded<fRoundTrunc<false>>, true},
    {"ORA_MOD", 2, guarded<fMod>, true},
    {"ORA_SIGN", 1, guarded<fSign>, true},
    {"ORA_CEIL", 1, guarded<fCeil>, true},
    {"ORA_FLOOR", 1, guarded<fFloor>, true},
    {"ORA_POWER", 2, guarded<fPower>, true},
    {"ORA_TO_CHAR", 1, guarded<fToChar>, true},
    {"ORA_TO_CHAR", 2, guarded<fToChar>, true},
    {"ORA_TO_DATE", 1, guarded<fToDate>, false}, // missing year/month default to today's
    {"ORA_TO_DATE", 2, guarded<fToDate>, false},
    {"ORA_TO_NUMBER", 1, guarded<fToNumber>, true},
    {"ORA_TO_NUMBER", 2, guarded<fToNumber>, true},
    {"ORA_SUBSTR", 2, guarded<fSubstr>, true},
    {"ORA_SUBSTR", 3, guarded<fSubstr>, true},
    {"ORA_INSTR", -1, guarded<fInstr>, true},
    {"ORA_UPPER", 1, guarded<fCase<0>>, true},
    {"ORA_LOWER", 1, guarded<fCase<1>>, true},
    {"ORA_INITCAP", 1, guarded<fCase<2>>, true},
    {"ORA_TRIM", 1, guarded<fTrim<0>>, true},
    {"ORA_TRIM", 2, guarded<fTrim<0>>, true},
    {"ORA_LTRIM", 1, guarded<fTrim<1>>, true},
    {"ORA_LTRIM", 2, guarded<fTrim<1>>, true},
    {"ORA_RTRIM", 1, guarded<fTrim<2>>, true},
    {"ORA_RTRIM", 2, guarded<fTrim<2>>, true},
    {"ORA_LPAD", -1, guarded<fPad<true>>, true},
    {"ORA_RPAD", -1, guarded<fPad<false>>, true},
    {"ORA_LENGTH", 1, guarded<fLength>, true},
    {"ORA_REPLACE", 2, guarded<fReplace>, true},
    {"ORA_REPLACE", 3, guarded<fReplace>, true},
    {"ORA_CHR", 1, guarded<fChr>, true},
    {"ORA_TRANSLATE", 3, guarded<fTranslate>, true},
    {"ORA_ASCII", 1, guarded<fAscii>, true},
    {"ORA_EXTRACT", 2, guarded<fExtract>, true},
    {"ORA_ADD_MONTHS", 2, guarded<fAddMonths>, true},
    {"ORA_LAST_DAY", 1, guarded<fLastDay>, true},
    {"ORA_MONTHS_BETWEEN", 2, guarded<fMonthsBetween>, true},
};

} // namespace

// Has to run on each connection before a statement uses the functions. db and st are borrowed, and
// st must stay valid for as long as the functions can be called. If a registration fails it
// throws, and the functions registered before that remain on the connection.
void installRuntime(sqlite3* db, SessionState* st)
{
    if (!db || !st)
        throw std::invalid_argument("installRuntime: null connection or session state");
    for (const FunctionDef& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, st, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register SQL function ") + f.name + ": " + sqlite3_errmsg(db));
    }
    for (const char* name : {"ORA_SUM", "ORA_AVG"}) {
        // Index 4 is the first letter after "ORA_", which is A for AVG and S for SUM.
        const bool avg = name[4] == 'A';
        // The result function is passed twice, once for the final value and once for the current
        // value of a window. sumRemove lets SQLite slide a frame by taking rows out instead of
        // summing the frame again.
        const int rc = sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, st, sumAdd,
                                                      avg ? sumResult<true> : sumResult<false>,
                                                      avg ? sumResult<true> : sumResult<false>, sumRemove, nullptr);
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register SQL function ") + name + ": " + sqlite3_errmsg(db));
    }
    // A double-quoted name that matches no column must be an error, not a text literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

} // namespace vargo::ora
