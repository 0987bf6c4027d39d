#pragma once
// Process-wide session values: filled at start-up and by the logins, read by every window.
#include <QString>
#include <QtGlobal>
#include <array>

namespace kv {

struct SessionValues
{
    QString CurrentYear;
    QString CurrentUnitCode;
    QString CurrentUnitName;
    QString CurrentDivisionCode;
    QString CurrentDivisionName;
    QString CurrentProvince;
    QString CurrentCity;
    QString CurrentCounty;
    qint16 PlanCategory = 0;
    QString ApplicationDate;
    qint16 LoginKind = 0; // 0 unit login, 1 reviewing-user login
    QString CurrentUserName;
    QString CurrentExpertCode;
    QString CurrentUserUnitCode;
    QString ExpertDivisionCode;
    std::array<double, 3> AmountLimits{0.0, 0.0, 0.0};
    QString AgentEnabled;
    bool SBFlag = false;                      // [sys] SBFlag is "true": leave out projects whose SFZC is "0"
    qint16 UnlockFlag = 0;                    // lets administrative windows change protected data
    std::array<quint32, 7> StandardColours{}; // 0xRRGGBB
    int AgentStartX = 0;                      // assistant start offset from the screen centre
    int AgentStartY = 0;
};

SessionValues &Session();
// Fills StandardColours with the program's seven fixed colours.
void SetStandardColours();

} // namespace kv
