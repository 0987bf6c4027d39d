#pragma once
// Merges the workbook of one package into the receiving database: for each sheet the rows of the package's
// units are deleted and the sheet's rows inserted positionally (with the column adaptations of older
// layouts), all inside one transaction. A file is merged whole or not at all: the first failure of a run asks
// the error question once; Yes lets later failures of the run pass (the failing row or sheet is skipped and
// counted), No rolls the file back and stops the run. Failures that lose the transaction (I/O, full disk)
// always roll the file back. Every value is bound as a parameter.
//
// The units a package replaces are one set: an ordinary unit's package its own unit; an office's upward package
// the units its own unit sheet places one and two levels below it (their unit rows are replaced, upper unit
// included, and their rows deleted and inserted); an office's survey package the units one and two levels below
// it in the receiving registry. Only packages whose sender stands one or two levels below the receiving office
// are merged.
#include "core/Database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

namespace kv {

class PackageSheets;
class Sheet;
class Workbook;

enum class PackageKind
{
    Upward,
    Survey
};

struct TableMergeResult
{
    QString label;
    QString table;
    int deleted = 0;
    int inserted = 0;
    int updated = 0; // survey links of the history years
    int skipped = 0; // rows left out: empty key, or failed with the question answered Yes
};

struct FileMergeResult
{
    QString fileName;
    QString unitCode;
    QString year;
    bool merged = false;
    bool senderRefused = false; // refused before anything changed: the sender is not below the receiving office
    QString error;              // why the file was refused or rolled back; empty when the user answered No
    QList<TableMergeResult> tables;
};

class PackageMerger
{
public:
    // The error question, with where and why the merge failed ("工作表“项目表”第3行：…"); true (Yes) lets this
    // and later failures of the run pass.
    using Ask = std::function<bool(const QString &detail)>;
    using Progress = std::function<void(int value)>;
    // Runs inside the merge's transaction after the last sheet; false rolls the file back.
    using BeforeCommit = std::function<bool(const FileMergeResult &)>;

    // `receivingUnit` is the collecting office; packages from units not below it are refused. Without one, only
    // the package's form and scope are checked (for tools that look at packages outside a collection).
    PackageMerger(PackageKind kind, Ask ask, const QString &receivingUnit = {})
        : m_kind(kind), m_ask(std::move(ask)), m_receiver(receivingUnit)
    {
    }
    PackageMerger(PackageKind kind, const std::function<bool()> &ask)
        : PackageMerger(kind, [ask](const QString &) { return ask && ask(); })
    {
    }

    // Checks the package against the receiving tables before anything is changed: sheets and labels, unit
    // code, column counts, type codes, keys unique within the package, the sender's place below the receiving
    // office, and that every row belongs to the units the package replaces.
    bool validate(const Workbook &workbook, const QString &year, QString *error);
    bool validate(PackageSheets &sheets, const QString &year, QString *error);
    // Validates (one pass over the package), then merges in one transaction (a second pass). False when the file
    // was refused or rolled back.
    bool merge(const Workbook &workbook, const QString &year, FileMergeResult *result, const Progress &progress = {});
    bool merge(PackageSheets &sheets, const QString &year, FileMergeResult *result, const Progress &progress = {});

    // A cell's text as the value bound for a column of `typeCode`: "<Null>" (any case) is NULL; numeric codes
    // give the number, or 0 for a text that is not one; other codes give the text with "'" replaced by "＇".
    void setBeforeCommit(BeforeCommit hook) { m_beforeCommit = std::move(hook); }

    static QVariant cellValue(const QString &text, const QString &typeCode);
    // The same from the cell's UTF-8 bytes, as a collection binds a package's plain texts.
    static QVariant cellValueFromBytes(const QByteArray &utf8, const QString &typeCode);
    static QString packageText(const QString &text); // trimmed, "'" replaced by "＇"

private:
    struct SheetPlan;
    class ValidationPass;
    class MergePass;
    class OnePass;
    enum class Verdict
    {
        Continue,
        Stop
    };

    Db db() const { return m_kind == PackageKind::Upward ? Db::Main : Db::Survey; }
    // Checks and merges in one pass, in one transaction; false when the package has to be merged again by
    // mergeChecked() (a statement failed: the question is asked there).
    bool mergeInOnePass(PackageSheets &sheets, const QString &year, FileMergeResult *result, const Progress &progress);
    // Checks the package in a first pass, then merges it in a second.
    bool mergeChecked(PackageSheets &sheets, const QString &year, FileMergeResult *result, const Progress &progress);
    void startChecks();
    // Reads the package once: its unit, the plans of its sheets and every check.
    bool prepare(PackageSheets &sheets, const QString &year, QList<SheetPlan> *plans, QString *error);
    // The verdict of the checks once the package has been read, in their order: form, unit code, sheets, keys,
    // sender, scope.
    bool judge(const ValidationPass &pass, bool read, const QString &readError, QString *error);
    // False for a sheet the package kind ignores.
    bool planSheet(int index, const Sheet &sheet, const QString &year, SheetPlan *plan);
    bool readRegistryScope();
    QString scopeViolation(const SheetPlan &plan, int row, const QString &unit) const;
    bool checkSender(const QList<std::pair<QString, QString>> &unitRows, QString *error);
    // Decides after a failed statement; `where` names the sheet and row, the cause is read from the database.
    Verdict failure(const QString &where, QString *error);
    // After a failed statement: true, with the cause, when the transaction cannot be trusted any more.
    bool transactionFailed(QString *error) const;
    bool transactionLost() const;
    bool deleteRows(const SheetPlan &plan, TableMergeResult *result);

    PackageKind m_kind;
    Ask m_ask;
    bool m_continue = false; // the error question was answered Yes
    QString m_receiver;      // the collecting office
    QString m_unit;          // the package's unit code, as stored
    bool m_xPackage = false;
    bool m_senderRefused = false;
    QSet<QString> m_scope; // units whose rows the package replaces
    BeforeCommit m_beforeCommit;
};

} // namespace kv
