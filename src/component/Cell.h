#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The rarely used parts of a cell, kept out of line so that dense sheets stay small.
struct CellExtra
{
    QString formula;      // A1 notation without the leading "=", empty when none
    QString annotation;   // the cell's attached string (placeholders, template properties, row markers)
    QStringList dropDown; // choices offered when the cell is edited; empty when none
    bool formulaMarked = false;
    bool isEmpty() const { return formula.isEmpty() && annotation.isEmpty() && dropDown.isEmpty() && !formulaMarked; }
    bool operator==(const CellExtra &) const = default;
};

// One cell of a dense row: 40 bytes. A cell holds text or a number (for a formula: its last result,
// or an error text such as "#REF!").
struct Cell
{
    enum Flag : quint8
    {
        HasNumber = 1,
        HasExtra = 2,
        IsError = 4
    };

    QString text; // literal text; empty for number cells
    double number = 0;
    quint32 format = 0; // index into the workbook's FormatTable
    quint8 flags = 0;

    bool hasNumber() const { return flags & HasNumber; }
    bool hasExtra() const { return flags & HasExtra; }
    bool isError() const { return flags & IsError; }
    bool isBlank() const { return text.isEmpty() && !hasNumber(); }
    bool operator==(const Cell &) const = default;
};

} // namespace kv
