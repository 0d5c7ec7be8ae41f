#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

// The files a page hands to the desktop's viewer. Each is a copy in a folder
// of the page's own under a name no other opening took, so the viewer never
// holds the stored file and two windows on one document never touch each
// other's copies. They go when the page closes, or with the program's garbage
// list when it ends first.
class TOpenedCopies
{
public:
    // `prefix` names the page's folder under the program's temporary folder.
    explicit TOpenedCopies(QString prefix);
    ~TOpenedCopies();

    // Writes the file `name` through `write` (false: there is nothing to open)
    // and opens the copy; a viewer that refuses is told and the copy goes.
    void Open(const QString& name, const std::function<bool(const QString& copy)>& write);
    // Removes every copy opened so far.
    void Close();

private:
    QString GarbageKey() const;

    QString m_prefix;
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_count = 0;
};
