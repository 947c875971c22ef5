/*
 * Creates each member editor on its first request and keeps it in editors_ under its class name,
 * so later requests and language changes reach the same dialog. buttons pairs each of the main
 * window's hidden buttons with the editor class it opens.
 */
#include "tables/ui/UMemberEditors.h"

#include "tables/CanByteMaps.h"
#include "tables/DefOffset.h"
#include "tables/FamilyMembers.h"
#include "tables/ui/UDefOffset.h"
#include "tables/ui/USNMP_Trap_Access.h"
#include "tables/ui/UTableEditor.h"
#include "tables/ui/U_Rec_Info.h"

#include <QDialog>

std::span<const MemberButton> MemberEditors::buttons()
{
    using L = QLatin1StringView;
    // A function-local static is built once, so the returned span stays valid for the whole run.
    static const MemberButton list[] = {
        {"Btn_CAN_Rec_Info", L("TF_Rec_Info")},
        {"Btn_CAN_Send_Info", L("TF_Sen_Info")},
        {"Btn_CAN_Rec_Frame", L("TFCAN_Rec_Frames")},
        {"Btn_CAN_Send_Frame", L("TFCAN_Send_Frame")},
        {"Btn_DNet_Offset", L("TFDefOffset")},
        {"Btn_DNet_Net", L("TFDNet")},
        {"Btn_NMEA_Rec_Frame", L("TFReceiveNMEA")},
        {"Btn_NMEA_Send_Frame", L("TFTransmitNMEA")},
        {"Btn_J1939_Rec_Frame", L("TFReceiveJ1939")},
        {"Btn_J1939_Send_Frame", L("TFTransmitJ1939")},
        {"Btn_PDO_CANopen", L("TFSet_PDO_Access")},
        {"Btn_SDO_Client_CANopen", L("TFSet_SDO_Client_Access")},
        {"Btn_SDO_Server_CANopen", L("TFSet_SDO_Server_Access")},
        {"Btn_DMX_Default", L("TFDMXDefVal")},
        {"Btn_SNMP_Trap", L("TFSNMP_Trap_Access")},
    };
    return list;
}

QDialog *MemberEditors::editor(QLatin1StringView className)
{
    const QString key(className);
    // A stored editor is returned as it is; nullptr is never stored, because only created editors
    // are inserted.
    if (QDialog *existing = editors_.value(key))
        return existing;
    QDialog *created = nullptr;
    // The four dialogs with classes of their own are matched first; any other name is looked up
    // among the family members, all of which share TFTableEditor.
    if (className == QLatin1String("TF_Rec_Info"))
        created = new TF_Rec_Info(ctx_, owner_);
    else if (className == QLatin1String("TF_Sen_Info"))
        created = new TF_Sen_Info(ctx_, owner_);
    else if (className == DefOffset::ClassName)
        created = new TFDefOffset(ctx_, owner_);
    else if (className == QLatin1String("TFSNMP_Trap_Access"))
        created = new TFSNMP_Trap_Access(ctx_, owner_);
    else
        for (const TableFamily::Member *member : familyMembers())
            if (member->className == className)
                created = new TFTableEditor(*member, ctx_, owner_);
    // An unknown name stores nothing and returns nullptr, so a later call tries again.
    if (created)
        editors_.insert(key, created);
    return created;
}

LanguageAware *MemberEditors::existing(QLatin1StringView className) const
{
    // nullptr when the editor was never created or is not LanguageAware.
    return dynamic_cast<LanguageAware *>(editors_.value(QString(className)));
}
