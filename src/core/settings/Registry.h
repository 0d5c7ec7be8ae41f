#pragma once

#include "core/Exceptions.h"

#include <QString>

// The settings store that stands in for the system registry: one INI file per
// root key in the user's configuration folder (<config>/zelt/registry/
// HKEY_LOCAL_MACHINE.ini ...). A key is a section named by its full path with
// "\" between the parts, without the leading and trailing "\"; a string value
// is a "name=value" line in it. Key paths and value names are found without
// regard to case, as the registry finds them. A write replaces the file whole.

// The root keys.
enum class TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// A write that cannot be done (no key open for writing, the file not writable).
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
    // The value; empty when absent or when no key is open.
    QString ReadString(const QString& name) const;
    // Writes the value into the open key; ERegistryException when the key was
    // opened read-only or not at all, or when the file cannot be written.
    void WriteString(const QString& name, const QString& value);

private:
    bool keyExists(const QString& key) const;

    TRootKey FRootKey;
    QString FCurrentPath;
    bool FOpen = false;
    bool FWritable = false;
};
