/*
 * Holds every English text of the device discovery window and its assign dialog as plain C
 * strings, kept together so they can be translated later. Callers turn each one into a QString
 * with QString::fromLatin1, so the texts must stay within Latin-1. Numbered placeholders are
 * filled with QString::arg in call order. A few texts are meant to be appended to others rather
 * than shown alone.
 */
#pragma once

// Every text of the "Devices on the network" window, in English, in one place for a later translation.

namespace DcpTexts {
inline constexpr const char *Title = "Devices on the network";
inline constexpr const char *Interface = "Interface:";
inline constexpr const char *Identify = "Identify";
inline constexpr const char *Filter = "Filter:";
inline constexpr const char *FlashLed = "Flash LED";
inline constexpr const char *AssignName = "Assign name...";
inline constexpr const char *AssignAddress = "Assign address...";
inline constexpr const char *UseAddress = "Use this address";
inline constexpr const char *Close = "Close";
inline constexpr const char *Permanent = "Keep after a power cycle (permanent)";
inline constexpr const char *StationName = "Station name:";
inline constexpr const char *Address = "Address:";
inline constexpr const char *Mask = "Mask:";
inline constexpr const char *Gateway = "Gateway:";
inline constexpr const char *Ok = "OK";
inline constexpr const char *Cancel = "Cancel";
inline constexpr const char *NoInterface = "No Ethernet interface was found on this computer.";
inline constexpr const char *ChooseInterface =
    "Choose the interface the devices are connected to, then Identify.";
inline constexpr const char *Opening = "Opening %1...";
// %1 is the open interface name and %2 the number of rows in the model so far, which starts at 0
// when an Identify begins.
inline constexpr const char *Identifying = "Identifying on %1: %2 device(s) so far...";
// The order here is reversed from Identifying: %1 is the number of devices that answered and %2 is
// the interface name.
inline constexpr const char *Found = "%1 device(s) answered on %2.";
inline constexpr const char *NoneFound = "No device answered on %1.";
// Shown as the tooltip on every cell of a row whose vendor and device IDs match the model's own
// kind.
inline constexpr const char *ThisGateway = "A gateway of this configurator's kind";
// Shown instead of CannotOpen when the transport reports that permission was denied.
inline constexpr const char *NoPermission =
    "Fabrion may not send raw Ethernet frames: add your user to the group fabrion-dcp "
    "(sudo adduser $USER fabrion-dcp), log in again and reopen this window.";
// %1 is the interface name and %2 the reason the transport gave.
inline constexpr const char *CannotOpen = "Cannot use %1: %2";
inline constexpr const char *ConfirmFlash = "Flash the LED of the device %1?";
// %1 is the MAC and %2 the new name. %3 is either empty (permanent) or UntilPowerCycle.
inline constexpr const char *ConfirmName = "Give the device %1 the station name \"%2\"%3?";
// %1 is the MAC; %2 to %4 are the address, mask and gateway exactly as typed. %5 is empty or
// UntilPowerCycle.
inline constexpr const char *ConfirmAddress = "Give the device %1 the address %2, mask %3, gateway %4%5?";
// The leading space is needed because this text is appended directly after the quoted name or the
// gateway.
inline constexpr const char *UntilPowerCycle = " until its next power cycle";
// %1 is the device MAC and %2 the answer text that the client reports for the set request.
inline constexpr const char *Answer = "Device %1: %2";
inline constexpr const char *BadAddress = "\"%1\" is not an address of the form n.n.n.n.";
inline constexpr const char *Sending = "Waiting for the answer of %1...";
inline constexpr const char *AssignNameTitle = "Assign station name";
inline constexpr const char *AssignAddressTitle = "Assign address";
inline constexpr const char *ColumnMac = "MAC";
inline constexpr const char *ColumnName = "Station name";
inline constexpr const char *ColumnAddress = "Address";
inline constexpr const char *ColumnMask = "Mask";
inline constexpr const char *ColumnGateway = "Gateway";
inline constexpr const char *ColumnVendor = "Vendor";
inline constexpr const char *ColumnDevice = "Device ID";
inline constexpr const char *ColumnRole = "Role";
} // namespace DcpTexts
