#pragma once

#include "core/Exceptions.h"

#include <QString>

// The settings store that stands in for the system registry: one INI file per
// root key in the user's configuration folder (<config>/zelt/registry/
// HKEY_LOCAL_MACHINE.ini ...). A key is a section named by its full path with
// "\" between the parts, without the leading and trailing "\"; a string value
// is a "name=value" line in it. Key paths and value names are found without
// regard to case, as the registry finds them; a name keeps its blanks. An
// integer value is written "name=dword:<number>"; a string that begins with
// "dword:" or "str:" is written behind "str:", so that the two kinds never mix.
// A write replaces the file whole.

// The root keys.
enum class TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The kind of a stored value.
enum class TRegDataType { rdUnknown, rdString, rdInteger };

// A write that cannot be done (no key open for writing, the file not writable),
// or a value read as the kind it is not.
ZELT_DECLARE_EXCEPTION(ERegistryException, Exception);

class TRegistry
{
public:
    explicit TRegistry(TRootKey root = TRootKey::HKEY_CURRENT_USER);

    TRootKey RootKey() const { return FRootKey; }
    // The file that holds the root key's keys.
    QString RootFileName() const;
    // The folder of the root keys' files.
    static QString RegistryFolder();
    // The key path as it is stored: "\" between the parts, no leading or trailing "\".
    static QString NormalizeKey(const QString& key);

    // Opens an existing key for reading only; false when it does not exist.
    bool OpenKeyReadOnly(const QString& key);
    // Opens a key for reading and writing; a missing key is created when canCreate
    // is set (on the first write), otherwise false is answered.
    bool OpenKey(const QString& key, bool canCreate);
    // Closes the open key.
    void CloseKey();
    // The open key's path; empty when none is open.
    const QString& CurrentPath() const { return FCurrentPath; }

    // True when the open key holds a value of that name.
    bool ValueExists(const QString& name) const;
    // The kind of the value; rdUnknown when absent.
    TRegDataType GetDataType(const QString& name) const;
    // The value; empty when absent or when no key is open; ERegistryException
    // "wrong type" when it is an integer value.
    QString ReadString(const QString& name) const;
    // The integer value; ERegistryException when it is absent or a string value.
    int ReadInteger(const QString& name) const;
    // Writes the value into the open key; ERegistryException when the key was
    // opened read-only or not at all, or when the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    // The names of the open key's subkeys (one level down), in the order of the file.
    QStringList GetKeyNames() const;

private:
    bool keyExists(const QString& key) const;
    // The stored text of a value (its kind's mark included); false when absent.
    bool readRaw(const QString& name, QString* raw) const;
    void writeRaw(const QString& name, const QString& raw);

    TRootKey FRootKey;
    QString FCurrentPath;
    bool FOpen = false;
    bool FWritable = false;
};
