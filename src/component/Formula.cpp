/*
 * Evaluates and rewrites spreadsheet formulas. Scanner cuts formula text into tokens;
 * ExpressionParser parses them by recursive descent into Operands that are either values or cell
 * blocks, turned into single values when arithmetic needs them. Evaluator gives each formula cell
 * a state so that it is evaluated once per run, finds cycles, and defers chains too deep for one
 * descent so evaluateRoot can finish them from the bottom with an explicit stack; results are
 * written back into the cells. rewriteReferences reuses the Scanner to find references, lets
 * shiftRows and offsetRelativeRows change them, and copies the rest of the text unchanged.
 */
#include "Formula.h"

#include "Sheet.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <optional>

namespace kv {

namespace {

const QString RefError = QStringLiteral("#REF!");
const QString ValueError = QStringLiteral("#VALUE!");
const QString NameError = QStringLiteral("#NAME?");
const QString DivError = QStringLiteral("#DIV/0!");
const QString CycleError = QStringLiteral("#CYCLE!");
const QString DepthError = QStringLiteral("#DEPTH!");
// Bounds both the evaluation recursion through cells and the parser's nesting of signs, brackets
// and function calls.
constexpr int MaxDepth = 400;
// The highest column and row numbers a reference may have.
constexpr int MaxMaxColumn = Sheet::MaxColumns - 1;
constexpr int MaxMaxRow = Sheet::MaxRows - 1;

bool isNameChar(QChar c)
{
    // Any character not in this set, non-ASCII letters included, belongs to a name, so a run such
    // as Sheet1 stops at '!'.
    static const QString stops = QStringLiteral(" +-*/^&=<>(),:;!'\"%#\t\r\n");
    return !stops.contains(c);
}

// One cell reference as written: optional sheet prefix, optional $ anchors.
struct RefToken
{
    QString sheetPrefix; // as written, including quotes; empty when none
    QString sheetLabel;  // unquoted
    int column = 0;
    int row = 0;
    bool columnAbsolute = false;
    bool rowAbsolute = false;

    // Column 28, row 5 with an absolute column gives "$AB5".
    QString cellText() const
    {
        return (columnAbsolute ? QStringLiteral("$") : QString()) + Formula::columnName(column) +
               (rowAbsolute ? QStringLiteral("$") : QString()) + QString::number(row);
    }
};

bool parseRefText(QStringView text, RefToken &ref)
{
    // The whole text has to be the reference: an optional '$', one to three ASCII letters, an
    // optional '$', then ASCII digits to the end. Letters count in base 26 from A = 1, so "AB" is
    // 1 × 26 + 2 = 28 and "$C$12" is column 3, row 12, both absolute; "ABCD1" and "A0" fail.
    int i = 0;
    const int n = int(text.size());
    ref.columnAbsolute = i < n && text[i] == u'$';
    if (ref.columnAbsolute)
        ++i;
    int column = 0;
    int letters = 0;
    while (i < n && text[i].isLetter() && text[i].unicode() < 128) {
        column = column * 26 + (text[i].toUpper().unicode() - 'A' + 1);
        ++i;
        if (++letters > 3)
            return false;
    }
    if (letters == 0)
        return false;
    ref.rowAbsolute = i < n && text[i] == u'$';
    if (ref.rowAbsolute)
        ++i;
    if (i >= n)
        return false;
    qint64 row = 0;
    for (; i < n; ++i) {
        if (!text[i].isDigit() || text[i].unicode() >= 128)
            return false;
        row = row * 10 + text[i].digitValue();
        // The cap is checked digit by digit, so a long run of digits fails before the sum can
        // overflow.
        if (row > MaxMaxRow)
            return false;
    }
    if (column > MaxMaxColumn || row < 1)
        return false;
    ref.column = column;
    ref.row = int(row);
    return true;
}

// Reads formula text piece by piece: references (with their sheet prefix), names, numbers, strings,
// error literals and single characters.
class Scanner
{
public:
    enum Kind
    {
        End,
        Number,
        Ref,
        Function,
        Name,
        String,
        ErrorLiteral,
        Char
    };
    struct Token
    {
        Kind kind = End;
        int start = 0;
        int end = 0;
        double number = 0;
        RefToken ref;
        QString text;
    };

    explicit Scanner(QStringView s) : m_s(s) {}
    int pos() const { return m_pos; }
    void setPos(int p) { m_pos = p; }

    Token next()
    {
        skipBlanks();
        Token t;
        t.start = m_pos;
        if (m_pos >= m_s.size()) {
            t.kind = End;
            t.end = m_pos;
            return t;
        }
        const QChar c = m_s[m_pos];
        // A string runs to its closing quote, a doubled quote counting as one inside it; an
        // unterminated string runs to the end of the text.
        if (c == u'"') {
            ++m_pos;
            while (m_pos < m_s.size()) {
                if (m_s[m_pos] == u'"') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'"') {
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                ++m_pos;
            }
            t.kind = String;
        } else if (c == u'#') {
            // An error literal takes name characters up to and including a closing '!' or '?', so
            // "#REF!" is one token.
            ++m_pos;
            while (m_pos < m_s.size() && m_s[m_pos] != u'!' && m_s[m_pos] != u'?' && isNameChar(m_s[m_pos]))
                ++m_pos;
            if (m_pos < m_s.size() && (m_s[m_pos] == u'!' || m_s[m_pos] == u'?'))
                ++m_pos;
            t.kind = ErrorLiteral;
            t.text = m_s.mid(t.start, m_pos - t.start).toString();
        } else if (c.isDigit() || (c == u'.' && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit())) {
            scanNumber(t);
        } else if (c == u'\'' || isNameChar(c)) {
            scanNameOrRef(t);
        } else {
            ++m_pos;
            t.kind = Char;
            t.text = QString(c);
        }
        t.end = m_pos;
        return t;
    }

    void skipBlanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    bool peekChar(QChar c)
    {
        skipBlanks();
        return m_pos < m_s.size() && m_s[m_pos] == c;
    }

private:
    void scanNumber(Token &t)
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
            ++m_pos;
        // An exponent is taken only when digits follow it, so in "1e" the "e" is left for the next
        // token.
        if (m_pos < m_s.size() && (m_s[m_pos] == u'e' || m_s[m_pos] == u'E')) {
            int p = m_pos + 1;
            if (p < m_s.size() && (m_s[p] == u'+' || m_s[p] == u'-'))
                ++p;
            if (p < m_s.size() && m_s[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                    ++m_pos;
            }
        }
        bool ok = false;
        t.number = QLocale::c().toDouble(m_s.mid(start, m_pos - start), &ok);
        // Text that is not a valid number, such as "1.2.3", becomes a Name, which the parser
        // answers with #NAME?.
        t.kind = ok ? Number : Name;
        t.text = m_s.mid(start, m_pos - start).toString();
    }

    void scanNameOrRef(Token &t)
    {
        QString prefix;
        QString label;
        const int start = m_pos;
        // A quoted sheet name turns doubled quotes into one and has to be followed by "!";
        // otherwise the rest of the text becomes one Name. For "'My Sheet'!B2" the prefix is "'My
        // Sheet'!" and the label "My Sheet".
        if (m_s[m_pos] == u'\'') {
            ++m_pos;
            while (m_pos < m_s.size()) {
                if (m_s[m_pos] == u'\'') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'\'') {
                        label += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    break;
                }
                label += m_s[m_pos++];
            }
            if (m_pos + 1 < m_s.size() && m_s[m_pos] == u'\'' && m_s[m_pos + 1] == u'!') {
                m_pos += 2;
                prefix = m_s.mid(start, m_pos - start).toString();
            } else {
                m_pos = int(m_s.size()); // unterminated quote: nothing sensible follows
                t.kind = Name;
                return;
            }
        }
        int runStart = m_pos;
        while (m_pos < m_s.size() && isNameChar(m_s[m_pos]))
            ++m_pos;
        // An unquoted run followed by '!' is a sheet label, and the run after the '!' is read as
        // the name itself.
        if (prefix.isEmpty() && m_pos < m_s.size() && m_s[m_pos] == u'!' && m_pos > runStart) {
            label = m_s.mid(runStart, m_pos - runStart).toString();
            ++m_pos;
            prefix = m_s.mid(start, m_pos - start).toString();
            runStart = m_pos;
            while (m_pos < m_s.size() && isNameChar(m_s[m_pos]))
                ++m_pos;
        }
        const QStringView run = m_s.mid(runStart, m_pos - runStart);
        t.text = run.toString();
        const int runEnd = m_pos;
        // A call needs '(' after the name, blanks allowed, and no sheet prefix; peekChar moves
        // past the blanks, so the position is put back to end the token at the name.
        const bool call = prefix.isEmpty() && peekChar(u'(');
        m_pos = runEnd;
        if (call) {
            t.kind = Function;
            return;
        }
        if (parseRefText(run, t.ref)) {
            t.ref.sheetPrefix = prefix;
            t.ref.sheetLabel = label;
            t.kind = Ref;
            return;
        }
        t.kind = Name;
    }

    QStringView m_s;
    int m_pos = 0;
};

// An empty error means success, and the number counts only then.
struct Value
{
    double number = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
    static Value fail(const QString &e) { return {0, e}; }
};

struct RangeRef
{
    Sheet *sheet = nullptr;
    CellRange range;
};

// An operand: a scalar or a block of cells (inside function arguments).
struct Operand
{
    Value value;
    std::optional<RangeRef> range;
};

class Evaluator
{
public:
    explicit Evaluator(const std::vector<Sheet *> &sheets) : m_sheets(sheets)
    {
        // Each sheet's position serves as its part of the cell keys in evaluate().
        for (size_t i = 0; i < sheets.size(); ++i)
            m_index.insert(sheets[i], int(i));
    }

    // The value a reference to the cell sees.
    Value cellValue(Sheet *sheet, int column, int row)
    {
        // A missing cell or a blank text counts as 0, a formula cell gives its result, and a text
        // is read as a number in the C locale: "12.5" gives 12.5 and "abc" gives #VALUE!.
        const Cell *cell = sheet->cellAt(column, row);
        if (!cell)
            return {};
        if (cell->hasExtra() && !sheet->formula(column, row).isEmpty())
            return evaluate(*sheet, column, row);
        if (cell->isError())
            return Value::fail(cell->text);
        if (cell->hasNumber())
            return {cell->number, {}};
        const QString text = cell->text.trimmed();
        if (text.isEmpty())
            return {};
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        return ok ? Value{number, {}} : Value::fail(ValueError);
    }

    // Evaluates (once per run) the formula of a cell and stores the result in it.
    Value evaluate(Sheet &sheet, int column, int row)
    {
        // The key packs the sheet position above bit 48, the row in bits 16 to 47 and the column
        // in the low 16 bits, so cells stay apart as long as the column fits in 16 bits.
        const quint64 key = (quint64(m_index.value(&sheet)) << 48) | (quint64(row) << 16) | quint64(column);
        // 0 is unseen, 1 is being evaluated (meeting it again is a cycle) and 2 is done, its
        // result already stored in the cell.
        const quint8 state = m_state.value(key);
        if (state == 2) {
            const Cell *cell = sheet.cellAt(column, row);
            return cell->isError() ? Value::fail(cell->text) : Value{cell->number, {}};
        }
        if (state == 1)
            return Value::fail(CycleError);
        if (m_depth >= MaxDepth) {
            // Too deep for one descent: the driver evaluates this cell first and then comes back.
            if (!m_deferred && !m_giveUp)
                m_deferred = Target{&sheet, column, row};
            return Value::fail(DepthError);
        }
        m_state.insert(key, 1);
        ++m_depth;
        const Value v = evaluateText(sheet, sheet.formula(column, row));
        --m_depth;
        // When a deeper cell was deferred, this #DEPTH! is not stored and the state is forgotten,
        // so the cell is evaluated again once the deferred cell is done.
        if (m_deferred && v.error == DepthError) {
            m_state.remove(key);
            return v;
        }
        m_state.insert(key, 2);
        sheet.setCellValueRaw(column, row, v.number, !v.ok(), v.error);
        return v;
    }

    // Evaluates a cell whose dependency chain may be deeper than one descent allows.
    void evaluateRoot(Sheet &sheet, int column, int row)
    {
        // For a chain A1 = A2 + 1, A2 = A3 + 1 and so on for 1000 cells, the first pass defers the
        // cell 400 deep and everything above it unwinds unstored; that cell is pushed and
        // evaluated, deferring one 400 further. When the deepest finishes it is popped, and each
        // cell below it in the stack now finds done cells within 400 steps. Past 10000 pending
        // cells nothing more is deferred and #DEPTH! is stored as the result.
        std::vector<Target> stack{{&sheet, column, row}};
        while (!stack.empty()) {
            m_deferred.reset();
            const Target top = stack.back();
            evaluate(*top.sheet, top.column, top.row);
            if (m_deferred && !m_giveUp) {
                stack.push_back(*m_deferred);
                m_giveUp = stack.size() > 10000; // a very long cycle: settle for errors
            } else {
                stack.pop_back();
            }
        }
        m_giveUp = false;
    }

    Sheet *sheetByLabel(const QString &label)
    {
        // An exact label match wins over one that differs only in case.
        for (Sheet *s : m_sheets)
            if (s->label() == label)
                return s;
        for (Sheet *s : m_sheets)
            if (s->label().compare(label, Qt::CaseInsensitive) == 0)
                return s;
        return nullptr;
    }

    Value evaluateText(Sheet &home, const QString &formula);

private:
    const std::vector<Sheet *> &m_sheets;
    QHash<const Sheet *, int> m_index;
    struct Target
    {
        Sheet *sheet;
        int column;
        int row;
    };
    QHash<quint64, quint8> m_state;
    int m_depth = 0;
    std::optional<Target> m_deferred;
    bool m_giveUp = false;
};

// Recursive descent over + - * / ( ), unary signs, numbers, references, ranges and functions.
class ExpressionParser
{
public:
    ExpressionParser(Evaluator &evaluator, Sheet &home, QStringView text)
        : m_eval(evaluator), m_home(home), m_scanner(text)
    {
    }

    Value run()
    {
        // A block left as the result is reduced to one value, and tokens left over after a valid
        // expression give #NAME?; an expression that already failed keeps its own error.
        Value v = scalar(expression());
        Scanner::Token rest = m_scanner.next();
        if (rest.kind != Scanner::End && v.ok())
            return Value::fail(NameError);
        return v;
    }

private:
    Value scalar(const Operand &op)
    {
        if (!op.range)
            return op.value;
        const CellRange &r = op.range->range;
        // Only a single-cell block gives a value; a larger one gives #VALUE!.
        if (!r.isSingleCell())
            return Value::fail(ValueError);
        return m_eval.cellValue(op.range->sheet, r.firstColumn, r.firstRow);
    }

    Operand expression()
    {
        // Operators associate to the left, so "1-2-3" is (1 − 2) − 3 = −4; on any other token the
        // position is put back for the caller.
        Operand left = term();
        for (;;) {
            m_scanner.skipBlanks();
            const int save = m_scanner.pos();
            Scanner::Token t = m_scanner.next();
            if (t.kind == Scanner::Char && (t.text == u"+" || t.text == u"-")) {
                Value a = scalar(left);
                Value b = scalar(term());
                left = {combine(a, b, t.text[0]), {}};
            } else {
                m_scanner.setPos(save);
                return left;
            }
        }
    }

    Operand term()
    {
        Operand left = unary();
        for (;;) {
            const int save = m_scanner.pos();
            Scanner::Token t = m_scanner.next();
            if (t.kind == Scanner::Char && (t.text == u"*" || t.text == u"/")) {
                Value a = scalar(left);
                Value b = scalar(unary());
                left = {combine(a, b, t.text[0]), {}};
            } else {
                m_scanner.setPos(save);
                return left;
            }
        }
    }

    static Value combine(const Value &a, const Value &b, QChar op)
    {
        // Both operands are already evaluated; the left error wins over the right, division by
        // zero gives #DIV/0! and an infinite or undefined result gives #NUM!.
        if (!a.ok())
            return a;
        if (!b.ok())
            return b;
        double r = 0;
        switch (op.unicode()) {
        case '+':
            r = a.number + b.number;
            break;
        case '-':
            r = a.number - b.number;
            break;
        case '*':
            r = a.number * b.number;
            break;
        default:
            if (b.number == 0)
                return Value::fail(DivError);
            r = a.number / b.number;
        }
        return std::isfinite(r) ? Value{r, {}} : Value::fail(QStringLiteral("#NUM!"));
    }

    Operand unary()
    {
        const int save = m_scanner.pos();
        Scanner::Token t = m_scanner.next();
        // Signs repeat through recursion, so "--5" is 5; m_nesting bounds how deep signs, brackets
        // and calls can go.
        if (t.kind == Scanner::Char && (t.text == u"-" || t.text == u"+")) {
            if (++m_nesting > MaxDepth)
                return {Value::fail(DepthError), {}};
            Value v = scalar(unary());
            --m_nesting;
            if (v.ok() && t.text == u"-")
                v.number = -v.number;
            return {v, {}};
        }
        m_scanner.setPos(save);
        return primary();
    }

    Operand primary()
    {
        Scanner::Token t = m_scanner.next();
        switch (t.kind) {
        case Scanner::Number:
            return {{t.number, {}}, {}};
        case Scanner::ErrorLiteral:
            return {Value::fail(t.text), {}};
        case Scanner::Ref:
            return reference(t.ref);
        case Scanner::Function:
            return {function(t.text.toUpper()), {}};
        case Scanner::Char:
            // A bracketed reference stays a block, so "SUM((A1:B2))" still adds the block.
            if (t.text == u"(") {
                if (++m_nesting > MaxDepth)
                    return {Value::fail(DepthError), {}};
                Operand inner = expression();
                --m_nesting;
                Scanner::Token close = m_scanner.next();
                if (close.kind != Scanner::Char || close.text != u")")
                    return {Value::fail(NameError), {}};
                return inner;
            }
            // Strings, names and stray characters all end in #NAME?.
            return {Value::fail(NameError), {}};
        default:
            return {Value::fail(NameError), {}};
        }
    }

    Operand reference(const RefToken &first)
    {
        // A prefixed reference looks its sheet up by label and gives #REF! when none matches; '$'
        // anchors do not matter here.
        Sheet *sheet = &m_home;
        if (!first.sheetPrefix.isEmpty()) {
            sheet = m_eval.sheetByLabel(first.sheetLabel);
            if (!sheet)
                return {Value::fail(RefError), {}};
        }
        CellRange range = CellRange::single(first.column, first.row);
        // peekChar skips blanks, so "A1 : B2" is a range too; the second end may not name a sheet
        // and uses the first end's sheet.
        if (m_scanner.peekChar(u':')) {
            m_scanner.setPos(m_scanner.pos() + 1);
            Scanner::Token second = m_scanner.next();
            if (second.kind != Scanner::Ref || !second.ref.sheetPrefix.isEmpty())
                return {Value::fail(NameError), {}};
            // Ends are put in order, so "C5:A2" covers columns 1 to 3 and rows 2 to 5.
            range.firstColumn = std::min(first.column, second.ref.column);
            range.lastColumn = std::max(first.column, second.ref.column);
            range.firstRow = std::min(first.row, second.ref.row);
            range.lastRow = std::max(first.row, second.ref.row);
        }
        return {{}, RangeRef{sheet, range}};
    }

    // Collects the numbers of one argument: ranges give their number cells (text ignored),
    // scalars give themselves.
    bool collect(const Operand &op, std::vector<double> &numbers, Value &error)
    {
        if (!op.range) {
            if (!op.value.ok()) {
                error = op.value;
                return false;
            }
            numbers.push_back(op.value.number);
            return true;
        }
        Sheet *sheet = op.range->sheet;
        const CellRange &r = op.range->range;
        // The block is clipped to the sheet's size, so oversized ranges cost no more than the
        // cells that exist.
        const int lastRow = std::min(r.lastRow, sheet->rowCount() - 1);
        const int lastColumn = std::min(r.lastColumn, sheet->columnCount() - 1);
        for (int row = r.firstRow; row <= lastRow; ++row) {
            for (int column = r.firstColumn; column <= lastColumn; ++column) {
                const Cell *cell = sheet->cellAt(column, row);
                if (!cell)
                    continue;
                const bool isFormula = cell->hasExtra() && !sheet->formula(column, row).isEmpty();
                // Text counts even when it looks like a number, so with A1 holding the text "5",
                // A1+1 gives 6 while SUM(A1) gives 0. With A1:A3 holding 2, "x" and 5, SUM gives 7
                // and COUNT 2; an error cell in the block ends the call with that error.
                if (!isFormula && !cell->hasNumber() && !cell->isError())
                    continue; // text and blanks do not count
                const Value v = m_eval.cellValue(sheet, column, row);
                if (!v.ok()) {
                    error = v;
                    return false;
                }
                numbers.push_back(v.number);
            }
        }
        return true;
    }

    Value function(const QString &name)
    {
        // A Function token is made only when '(' follows, so this call just moves past it; "SUM()"
        // gives 0.
        m_scanner.next(); // "("
        if (++m_nesting > MaxDepth)
            return Value::fail(DepthError);
        std::vector<Operand> args;
        if (m_scanner.peekChar(u')')) {
            m_scanner.next();
        } else {
            for (;;) {
                args.push_back(expression());
                Scanner::Token sep = m_scanner.next();
                if (sep.kind == Scanner::Char && sep.text == u",")
                    continue;
                if (sep.kind == Scanner::Char && sep.text == u")")
                    break;
                // Arguments are separated by ','; any other separator gives #NAME?.
                return Value::fail(NameError);
            }
        }
        --m_nesting;
        if (name == u"ROUND" || name == u"ABS")
            return unaryFunction(name, args);
        // All arguments are collected before the name is checked, so an error in an argument wins
        // over an unknown function.
        std::vector<double> numbers;
        Value error;
        for (const Operand &a : args)
            if (!collect(a, numbers, error))
                return error;
        double result = 0;
        if (name == u"SUM") {
            for (double n : numbers)
                result += n;
        } else if (name == u"COUNT") {
            result = double(numbers.size());
        } else if (name == u"MIN" || name == u"MAX") {
            // MIN and MAX of no numbers give 0, while AVERAGE of none gives #DIV/0!.
            if (!numbers.empty())
                result = name == u"MIN" ? *std::min_element(numbers.begin(), numbers.end())
                                        : *std::max_element(numbers.begin(), numbers.end());
        } else if (name == u"AVERAGE") {
            if (numbers.empty())
                return Value::fail(DivError);
            for (double n : numbers)
                result += n;
            result /= double(numbers.size());
        } else {
            return Value::fail(NameError);
        }
        return {result, {}};
    }

    Value unaryFunction(const QString &name, const std::vector<Operand> &args)
    {
        // ABS takes exactly one argument and ROUND one or two, each reduced to a single value.
        if (args.empty() || args.size() > 2 || (name == u"ABS" && args.size() != 1))
            return Value::fail(ValueError);
        Value x = scalar(args[0]);
        if (!x.ok())
            return x;
        if (name == u"ABS")
            return {std::fabs(x.number), {}};
        Value places = args.size() == 2 ? scalar(args[1]) : Value{};
        if (!places.ok())
            return places;
        // Places default to 0 and are truncated and clamped to ±15; ROUND(1234.5, −2) scales by
        // 0.01 to 12.345, rounds to 12 and gives 1200, and halves round away from zero, so
        // ROUND(2.5) is 3.
        const double factor = std::pow(10.0, std::clamp(std::trunc(places.number), -15.0, 15.0));
        const double scaled = x.number * factor;
        return {std::round(scaled) / factor, {}};
    }

    Evaluator &m_eval;
    Sheet &m_home;
    Scanner m_scanner;
    int m_nesting = 0;
};

Value Evaluator::evaluateText(Sheet &home, const QString &formula)
{
    return ExpressionParser(*this, home, formula).run();
}

// Rewrites every reference of a formula through `change` (nullopt: the reference is gone → #REF!).
template <typename Change> QString rewriteReferences(const QString &formula, Change change)
{
    // Text between references, strings included, is copied as written by tracking how far the
    // output has copied; each reference, with a plain second end after ':', is handed to `change`,
    // and a false answer writes the prefix followed by #REF!.
    Scanner scanner(formula);
    QString out;
    int copied = 0;
    for (;;) {
        Scanner::Token t = scanner.next();
        if (t.kind == Scanner::End)
            break;
        if (t.kind != Scanner::Ref)
            continue;
        RefToken first = t.ref;
        std::optional<RefToken> second;
        int end = t.end;
        const int afterFirst = scanner.pos();
        if (scanner.peekChar(u':')) {
            scanner.setPos(scanner.pos() + 1);
            Scanner::Token t2 = scanner.next();
            if (t2.kind == Scanner::Ref && t2.ref.sheetPrefix.isEmpty()) {
                second = t2.ref;
                end = t2.end;
            } else {
                // A second end that is not a plain reference is put back to be scanned as its own
                // token.
                scanner.setPos(afterFirst);
            }
        }
        out += QStringView(formula).mid(copied, t.start - copied);
        // The rewritten range is written as "first:second" with each end's own anchors, so blanks
        // around ':' are dropped.
        if (change(first, second))
            out += first.sheetPrefix + first.cellText() + (second ? u':' + second->cellText() : QString());
        else
            out += first.sheetPrefix + RefError;
        copied = end;
    }
    out += QStringView(formula).mid(copied);
    return out;
}

} // namespace

QString Formula::columnName(int column)
{
    // Columns count in base 26 without a zero digit: 28 gives rem 1 ('B'), then 1 gives rem 0
    // ('A'), so "AB"; 0 or less gives an empty name.
    QString name;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

QString Formula::normalized(const QString &formula)
{
    // " = A1+1 " becomes "A1+1".
    QString text = formula.trimmed();
    if (text.startsWith(u'='))
        text = text.mid(1).trimmed();
    return text;
}

bool Formula::parseCellReference(QStringView text, int &column, int &row)
{
    RefToken ref;
    if (!parseRefText(text, ref))
        return false;
    column = ref.column;
    row = ref.row;
    return true;
}

void Formula::recalculate(const std::vector<Sheet *> &sheets)
{
    // One Evaluator serves every sheet, so a formula cell referenced by many others is still
    // evaluated only once per run.
    Evaluator evaluator(sheets);
    for (Sheet *sheet : sheets) {
        // Copies of the row list and of each row's extras are looped over, so writes made while
        // evaluating cannot disturb the loop; rows past the row count are skipped.
        for (int row : std::vector<int>(sheet->formulaRows())) {
            if (row >= sheet->rowCount())
                continue;
            for (const auto &extra : std::vector(sheet->rowData(row).extras))
                if (!extra.second.formula.isEmpty())
                    evaluator.evaluateRoot(*sheet, extra.first, row);
        }
    }
}

void Formula::evaluateCell(const std::vector<Sheet *> &sheets, Sheet &sheet, int column, int row)
{
    // A fresh Evaluator computes only this cell and the cells it depends on; other formula cells
    // keep their stored results.
    Evaluator evaluator(sheets);
    evaluator.evaluateRoot(sheet, column, row);
}

QString Formula::shiftRows(const QString &formula, bool onChangedSheet, const QString &changedLabel, int atRow,
                           int delta)
{
    // A positive delta inserts that many rows at atRow; a negative one deletes −delta rows from
    // atRow. References to other sheets stay, and unprefixed ones change only when the formula is
    // on the changed sheet; '$' anchors do not protect a row.
    const int deletedEnd = atRow - delta; // first row after a deleted block
    auto applies = [&](const RefToken &r) {
        return r.sheetPrefix.isEmpty() ? onChangedSheet : r.sheetLabel.compare(changedLabel, Qt::CaseInsensitive) == 0;
    };
    return rewriteReferences(formula, [&](RefToken &first, std::optional<RefToken> &second) {
        if (!applies(first))
            return true;
        if (delta > 0) {
            auto move = [&](RefToken &r) {
                // An inserted block moves rows at or below atRow down, and one pushed past the
                // last row becomes #REF!.
                if (r.row >= atRow)
                    r.row += delta;
                return r.row <= MaxMaxRow;
            };
            return move(first) && (!second || move(*second));
        }
        if (!second) {
            // A single reference inside a deleted block becomes #REF! and one below it moves up.
            if (first.row >= atRow && first.row < deletedEnd)
                return false;
            if (first.row >= deletedEnd)
                first.row += delta;
            return true;
        }
        int top = std::min(first.row, second->row);
        int bottom = std::max(first.row, second->row);
        // Range ends inside the deleted block are pulled to its edges. Deleting rows 5 to 7 (atRow
        // 5, delta −3) turns A3:A10 into A3:A7 and A6:A12 into A5:A9, while A6:A7 gets top 5 above
        // bottom 4 and becomes #REF!.
        top = top < atRow ? top : (top >= deletedEnd ? top + delta : atRow);
        bottom = bottom < atRow ? bottom : (bottom >= deletedEnd ? bottom + delta : atRow - 1);
        if (bottom < top || bottom < 1)
            return false;
        first.row = top;
        second->row = bottom;
        return true;
    });
}

QString Formula::offsetRelativeRows(const QString &formula, int delta)
{
    // Only rows without '$' move, so with delta 3 "A1+$B$2" becomes "A4+$B$2"; a row leaving 1 to
    // the last row becomes #REF!.
    return rewriteReferences(formula, [&](RefToken &first, std::optional<RefToken> &second) {
        auto move = [&](RefToken &r) {
            if (!r.rowAbsolute)
                r.row += delta;
            return r.row >= 1 && r.row <= MaxMaxRow;
        };
        return move(first) && (!second || move(*second));
    });
}

} // namespace kv
