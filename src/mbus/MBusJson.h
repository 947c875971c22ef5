#pragma once

// Telegrams as text for people and scripts: hexadecimal input, one JSON object per decoded telegram.

#include "mbus/MBusDecoder.h"

#include <QByteArray>
#include <QStringView>

#include <optional>

// Hexadecimal byte pairs, white space anywhere; nullopt with `error` set for anything else.
std::optional<QByteArray> parseHexTelegram(QStringView text, QString *error);

// One JSON object on one line (no line end). `valid` tells whether the telegram was accepted.
QByteArray wiredTelegramJson(MBusBytes telegram, const MBusDecodeContext &context, bool *valid = nullptr);
QByteArray wirelessTelegramJson(MBusBytes telegram, TRadioModule radioModule,
                                const MBusDecodeContext &context, bool *valid = nullptr);
// The object of a telegram that could not even be read as bytes.
QByteArray invalidTelegramJson(bool wireless, const QString &error);
