/*
 * Converts the old tool's report cells into project, note and reason rows of the 2006 tables. run
 * first checks that the target has all three year tables and reads every unit, unit info, cell and
 * memo from the source into memory. It indexes them by unit and groups each unit's cells by sheet
 * and row. Inside one transaction it empties tblxm2006 and tblbz2006 and walks the units in sorted
 * order, writing rows through the Run helper. Run binds values, counts rows into the outcome and
 * keeps the first SQL error; any failure rolls the whole transaction back.
 */
#include "exchange/Converter2006.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "exchange/Legacy2006Source.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace kv {

namespace {

const QString kYear = QStringLiteral("2006");
// The unit sheet's memo with this id is the unit's application reason.
const QString kReasonMemoId = QStringLiteral("19800220");

// The source's sheet ids; cells of any other sheet are ignored.
enum Sheet
{
    UnitSheet = 1,
    RescueSheet = 2,
    ProtectionSheet = 3
};

// One project row of a sheet, its cells read into the project columns they stand for.
struct ProjectCells
{
    // Text fields start as empty strings, so a missing cell is written as "" rather than NULL.
    QString name = QStringLiteral(""), method = name, summary = name, memoId;
    double quantity = 0, area = 0, equipment = 0, central = 0, provincial = 0, other = 0, period = 0;
};

double number(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// A text column without a cell is empty, not null.
QString text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Cells are sorted by column so that column 5 is assigned before column 6 adds to it; otherwise
// the assignment could wipe the half. Among duplicates of one column, the later one wins.
ProjectCells readRow(Sheet sheet, QList<const Legacy2006Cell *> cells)
{
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Legacy2006Cell *a, const Legacy2006Cell *b) { return a->colPos < b->colPos; });
    ProjectCells p;
    const bool rescue = sheet == RescueSheet;
    for (const Legacy2006Cell *c : std::as_const(cells)) {
        const double value = number(c->dataValue);
        switch (c->colPos) {
        case 2:
            p.name = text(c->textValue);
            break;
        case 3:
            if (rescue)
                p.method = text(c->textValue);
            break;
        case 4:
            if (rescue)
                p.summary = text(c->textValue);
            break;
        // Rescue quantities are kept in two columns; the second counts half.
        case 5:
            (rescue ? p.quantity : p.area) = value;
            break;
        case 6:
            if (rescue)
                p.quantity += value / 2;
            else
                p.equipment = value;
            break;
        case 8:
            p.central = value;
            break;
        case 9:
            p.provincial = value;
            break;
        case 10:
            p.other = value;
            break;
        case 19:
            p.period = value;
            break;
        case 20:
            if (rescue)
                p.memoId = text(c->textValue);
            break;
        default:
            break;
        }
    }
    return p;
}

class Run
{
public:
    Run(QSqlDatabase db, Conversion2006Outcome &outcome) : m_db(db), m_outcome(outcome) {}

    // Values bind positionally in list order. On failure the query's error text goes to the
    // outcome and false is returned, so the && chains stop at the first failing statement.
    bool exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql)) {
            m_outcome.error = q.lastError().text();
            return false;
        }
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            m_outcome.error = q.lastError().text();
            return false;
        }
        return true;
    }

    bool insertNote(const QString &code, const QString &unit, const QVariant &memo)
    {
        ++m_outcome.notes;
        return exec(QStringLiteral("insert into tblbz2006 (BM, DWBM, BZ) values (?, ?, ?)"), {code, unit, text(memo)});
    }

    // The fresh id joins the two tables: it is the note's BM and the reason's GZNR. The note is
    // written first, then any earlier reason of the unit is deleted.
    bool insertReason(const QString &unit, const QVariant &memo, qint64 date)
    {
        const QString code = NewTextId();
        ++m_outcome.reasons;
        // The unit's reason is replaced, so that a second run leaves one.
        return insertNote(code, unit, memo) && exec(QStringLiteral("delete from tblly2006 where dwbm = ?"), {unit}) &&
               exec(QStringLiteral("insert into tblly2006 (DWBM, GZNR, SQSJ) values (?, ?, ?)"), {unit, code, date});
    }

    bool insertRescue(const QString &unit, int serial, const ProjectCells &p, qint64 date, const QVariant *memo)
    {
        const QString code = NewTextId();
        ++m_outcome.rescueProjects;
        // QJBH '0' marks a rescue project. Its QJGZNR id is set even without a memo; a note with
        // that id exists only when memo is given.
        return exec(QStringLiteral("insert into tblxm2006 (XMLS, QJBH, DWBM, XMMC, SQSJ, SSZQ, QJFS, QJGZNRJJ, QJGZNR, "
                                   "SL, ZYSBJF, SJSBJF, QTJF) values (?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {serial, unit, p.name, date, p.period, p.method, p.summary, code, p.quantity, p.central,
                     p.provincial, p.other}) &&
               (!memo || insertNote(code, unit, *memo));
    }

    bool insertProtection(const QString &unit, int serial, const ProjectCells &p, qint64 date)
    {
        ++m_outcome.protectionProjects;
        // QJBH '1' marks a protection project; it gets a fresh QJGZNR id but no note.
        return exec(
            QStringLiteral("insert into tblxm2006 (XMLS, QJBH, DWBM, XMMC, SQSJ, SSZQ, TCKMJ, ZJSB, ZYSBJF, "
                           "SJSBJF, QTJF, QJGZNRJJ, QJGZNR) values (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
            {serial, unit, p.name, date, p.period, p.area, p.equipment, p.central, p.provincial, p.other, NewTextId()});
    }

private:
    QSqlDatabase m_db;
    Conversion2006Outcome &m_outcome;
};

bool tableExists(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    // With limit 0 no rows come back; the statement succeeds only if the table exists.
    return q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" limit 0"));
}

} // namespace

// Date and DateTime values are used directly; text is tried against each format in order, first as
// a date, then as a date-time for formats carrying a time.
qint64 Converter2006::applicationDateNumber(const QVariant &param4)
{
    if (param4.isNull())
        return 0;
    QDate date;
    if (param4.metaType().id() == QMetaType::QDate || param4.metaType().id() == QMetaType::QDateTime) {
        date = param4.toDate();
    } else {
        const QString t = param4.toString().trimmed();
        static const QStringList formats = {
            QStringLiteral("yyyy-M-d"),       QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy/M/d"),
            QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy.M.d"),       QStringLiteral("yyyy年M月d日"),
            QStringLiteral("M/d/yyyy"),       QStringLiteral("M/d/yyyy H:m:s"), QStringLiteral("yyyyMMdd")};
        for (const QString &f : formats) {
            date = QDate::fromString(t, f);
            if (!date.isValid())
                date = QDateTime::fromString(t, f).date();
            if (date.isValid())
                break;
        }
    }
    // For example "2006/3/5" gives 2006*10000 + 3*100 + 5 = 20060305.
    return date.isValid() ? qint64(date.year()) * 10000 + date.month() * 100 + date.day() : 0;
}

Conversion2006Outcome Converter2006::run(Legacy2006Source &source, const std::function<void(int, int)> &progress)
{
    Conversion2006Outcome outcome;
    // The target is checked before the source is read, so a missing table costs no reading.
    for (const char *base : {"tblxm", "tblbz", "tblly"}) {
        if (!tableExists(m_target, YearTable(QLatin1String(base), kYear))) {
            outcome.status = Conversion2006Outcome::MissingYearTables;
            return outcome;
        }
    }
    QStringList units;
    QList<Legacy2006UnitInfo> infos;
    QList<Legacy2006Cell> cells;
    QList<Legacy2006Memo> memos;
    // A failed read leaves the default status Failed with the source's error text.
    if (!source.units(units) || !source.unitInfos(infos) || !source.cells(cells) || !source.memos(memos)) {
        outcome.error = source.errorString();
        return outcome;
    }
    // A unit listed twice is converted once: its projects would otherwise arrive twice under the same numbers.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());

    QHash<QString, QVariant> dates; // the first row of a unit counts
    for (const Legacy2006UnitInfo &info : std::as_const(infos))
        if (!dates.contains(info.unitId))
            dates.insert(info.unitId, info.param4);
    QHash<QString, QList<const Legacy2006Cell *>> cellsOfUnit;
    // The pointers point into cells, which is not changed afterwards, so they stay valid for the
    // whole run.
    for (const Legacy2006Cell &c : std::as_const(cells))
        cellsOfUnit[c.unitId].append(&c);
    // Memos by unit and id; the reason memo also by its sheet.
    QHash<QString, const Legacy2006Memo *> memoById, reasonMemo;
    const QChar sep(0x1f);
    for (const Legacy2006Memo &m : std::as_const(memos)) {
        // The separator keeps, for example, unit "12" with memo "3" apart from unit "1" with memo
        // "23", as long as no id contains it.
        const QString key = m.unitId + sep + m.pid;
        if (!memoById.contains(key))
            memoById.insert(key, &m);
        if (m.sheetId == UnitSheet && m.pid == kReasonMemoId && !reasonMemo.contains(m.unitId))
            reasonMemo.insert(m.unitId, &m);
    }

    if (!m_target.transaction()) {
        outcome.error = m_target.lastError().text();
        return outcome;
    }
    Run run(m_target, outcome);
    // Projects and notes are cleared wholesale, but tblly2006 is not, so a unit without a reason
    // memo keeps an earlier reason.
    bool ok =
        run.exec(QStringLiteral("delete from tblxm2006"), {}) && run.exec(QStringLiteral("delete from tblbz2006"), {});
    for (int u = 0; ok && u < units.size(); ++u) {
        const QString &unit = units.at(u);
        const qint64 date = applicationDateNumber(dates.value(unit));
        // Sheet → row → cells, in sheet and row order.
        QMap<int, QMap<int, QList<const Legacy2006Cell *>>> sheets;
        for (const Legacy2006Cell *c : cellsOfUnit.value(unit))
            sheets[c->sheetId][c->rowPos].append(c);
        for (auto sheet = sheets.cbegin(); ok && sheet != sheets.cend(); ++sheet) {
            // Only the reason memo is taken from the unit sheet; its cells are not read.
            if (sheet.key() == UnitSheet) {
                if (const Legacy2006Memo *m = reasonMemo.value(unit))
                    ok = run.insertReason(unit, m->memoInfo, date);
                continue;
            }
            if (sheet.key() != RescueSheet && sheet.key() != ProtectionSheet)
                continue;
            // Each unit numbers its rescue and its protection projects from 1, in row order.
            int serial = 0;
            for (auto row = sheet->cbegin(); ok && row != sheet->cend(); ++row) {
                const ProjectCells p = readRow(Sheet(sheet.key()), row.value());
                // Each row counts, so serials follow row order even when a row has few cells.
                ++serial;
                if (sheet.key() == RescueSheet) {
                    // The memo id comes from column 20 of a rescue row; an empty or unknown id
                    // writes no note.
                    const Legacy2006Memo *m = p.memoId.isEmpty() ? nullptr : memoById.value(unit + sep + p.memoId);
                    ok = run.insertRescue(unit, serial, p, date, m ? &m->memoInfo : nullptr);
                } else {
                    ok = run.insertProtection(unit, serial, p, date);
                }
            }
        }
        ++outcome.units;
        if (ok && progress)
            progress(u + 1, int(units.size()));
    }
    if (ok && !m_target.commit()) {
        outcome.error = m_target.lastError().text();
        ok = false;
    }
    // The rollback also undoes the two deletes, leaving the target as it was; the status stays
    // Failed.
    if (!ok) {
        m_target.rollback();
        return outcome;
    }
    outcome.status = Conversion2006Outcome::Completed;
    return outcome;
}

} // namespace kv
