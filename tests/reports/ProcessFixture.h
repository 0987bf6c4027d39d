#pragma once
// Projects of three divisions for the process tables: 中牟县 (410122) inside 郑州市 (410100), and 开封市 (410200)
// without a control number; a unit of another plan category and one of another prefix that must not count.
#include <QString>

namespace kv::test {

inline const QString ProcessFixtureYear = QStringLiteral("2009");
inline const QString ProcessFixtureCodes = QStringLiteral("410122,410100,410200");
inline const QString ProcessFixtureNames = QStringLiteral("中牟县,郑州市,开封市");

// Into the current (test) installation; false when a row could not be written.
bool BuildProcessFixture();

} // namespace kv::test
