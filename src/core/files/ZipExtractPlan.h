#pragma once

#include <QHash>
#include <QList>
#include <QString>

// What one extraction of an archive will make below its folder, checked whole
// before anything is written. Entries never write through a link (one of the
// archive's own or one already in the folder) nor below a file, and every link
// the archive makes must lead, followed through the links that the archive
// makes and those already in the folder, to a place inside the folder. The
// check works on the folder as it will stand once the archive is extracted, so
// a chain of links (a link to ".", then links that climb through it) is
// followed the way the system will follow it.
class TZipExtractPlan
{
public:
    enum class Kind { Folder, File, Link };

    // An extraction below the folder (absolute; it need not exist yet).
    explicit TZipExtractPlan(const QString& root);

    // An entry at its relative path ("a/b.txt", no "." or ".." parts), in archive
    // order; linkTarget is the text of a link entry.
    void Add(const QString& relative, Kind kind, const QString& linkTarget, const QString& entryName);

    // Raises EZipUnsafeEntry naming the first entry, in archive order, that would
    // write through a link or below a file, or make a link that leads outside the
    // folder (an absolute target, one that climbs out, a loop); EZipError when an
    // entry would take the place of a folder or a file that the folder holds.
    void Check() const;

private:
    struct Entry
    {
        QString relative;
        Kind kind;
        QString linkTarget;
        QString entryName;
    };
    // What the archive leaves at one path: a folder, or the last file or link written there.
    struct Node
    {
        bool folder = false;
        bool other = false; // a file or a link
        bool link = false;  // the last file or link is a link
        QString linkTarget;
    };

    void CheckEntry(const Entry& entry) const;
    // Walks the path from the folder stack, following links; false when it leaves
    // the root or follows too many links.
    bool Resolve(QStringList& stack, const QString& path, int& hops) const;
    // True with its target when a link will stand at the relative path.
    bool LinkAt(const QString& relative, QString& target) const;
    // The absolute path below the root as a relative one (its ".." parts kept);
    // a null text when it does not start at the root.
    QString RelativeToRoot(const QString& absolute) const;

    QString m_root;
    QList<Entry> m_entries;
    QHash<QString, Node> m_nodes;
};
