#pragma once

// A configuration is a folder under the configurations folder; the folder list is the list of
// configurations.

#include <QString>
#include <QStringList>

enum class NewConfiguration {
    Created,
    Empty,         // text 45
    AlreadyExists, // text 44: a folder of that name exists, letter case of a to z ignored
    NotValid,      // text 43: a name the file system refuses, or one that would leave the folder
};

// Creates `projectsDir`/name/bin (with any missing parent). The name is taken as typed.
NewConfiguration createConfiguration(const QString &projectsDir, const QString &name);

// The names of the folders in `projectsDir`, sorted; empty when it cannot be listed.
QStringList listConfigurations(const QString &projectsDir);

// Index of the first name equal to `name` when the case of the letters a to z is ignored; -1 when none.
int Search_Open_Conf(const QStringList &names, const QString &name);

// True for a name that would not stand for a folder directly under the configurations folder: "." and
// "..", and names holding a path separator.
bool leavesTheFolder(const QString &name);

// True when the two names differ at most in the case of the letters a to z.
bool sameConfigurationName(const QString &a, const QString &b);
