#pragma once
// The central approval grid: a unit's projects with their central final result, typed in by the units below
// the centre, checked as a whole and saved in one transaction.
#include "reports/ReportProgress.h"

#include <QString>
#include <QStringList>

namespace kv {

class Workbook;

// Columns of the grid (from 1).
enum CentralApprovalColumn
{
    CaSerial = 1,
    CaDash = 2,
    CaName = 3,
    CaMethod = 4,
    CaWorkSummary = 5,
    CaQuantity = 6,
    CaAmount = 7,
    CaState = 8,
    CaReason = 9,
    CaQjbh = 10,
};

inline const QString CentralApprovalTemplate = QStringLiteral("下级单位填写中央审批结果.cll");

// Opens the template and writes the unit's projects into rows 2 .. last-1; false with a text for the user.
// The state and reason cells show "[code]name" when the name is among the codes.
bool LoadCentralApproval(Workbook &workbook, const QString &templateName, const QString &unitCode, const QString &year,
                         int *rows = nullptr, QString *error = nullptr);

// The states as the state cells' list offers them ("[code]name").
QStringList CentralApprovalStateItems();
// The reasons of the state in a state cell ("[code]reason"; every reason when the cell is empty).
QStringList CentralApprovalReasonItems(const QString &stateCell);

struct CentralApprovalFault
{
    int row = 0; // 0: no fault
    int column = 0;
    QString message;
};
// The first fault of rows 2 .. last-1, in row order.
CentralApprovalFault CheckCentralApproval(const Workbook &workbook);

// Checks, then writes every row (state and reason by their name part, the amount, the pass flag of the
// state) in one transaction; false with the message for the user.
bool SaveCentralApproval(const Workbook &workbook, const QString &unitCode, const QString &year, QString *message,
                         const ReportProgress &progress = {});

} // namespace kv
