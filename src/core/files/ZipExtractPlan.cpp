#include "core/files/ZipExtractPlan.h"

#include "core/files/ZipComponent.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beyond this many links in one walk the system gives up (ELOOP), and so do we.
constexpr int MaxLinkHops = 40;

// What stands at a path on disk, links not followed.
enum class DiskKind { None, Folder, Link, Other };

DiskKind diskKind(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return DiskKind::None;
    if (S_ISLNK(st.st_mode))
        return DiskKind::Link;
    return S_ISDIR(st.st_mode) ? DiskKind::Folder : DiskKind::Other;
}

QString readLink(const QString& path)
{
    char buffer[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    if (size <= 0 || size >= ssize_t(sizeof buffer))
        return QString();
    return QFile::decodeName(QByteArray(buffer, int(size)));
}

} // namespace

TZipExtractPlan::TZipExtractPlan(const QString& root) : m_root(QDir::cleanPath(root)) {}

void TZipExtractPlan::Add(const QString& relative, Kind kind, const QString& linkTarget, const QString& entryName)
{
    m_entries << Entry{relative, kind, linkTarget, entryName};
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (qsizetype k = 1; k < parts.size(); ++k)
        m_nodes[QStringList(parts.mid(0, k)).join(QLatin1Char('/'))].folder = true;
    Node& node = m_nodes[relative];
    if (kind == Kind::Folder) {
        node.folder = true;
        return;
    }
    node.other = true;
    node.link = kind == Kind::Link;
    node.linkTarget = linkTarget;
}

void TZipExtractPlan::Check() const
{
    for (const Entry& entry : m_entries)
        CheckEntry(entry);
}

void TZipExtractPlan::CheckEntry(const Entry& entry) const
{
    const QStringList parts = entry.relative.split(QLatin1Char('/'));
    // The folders the entry is written in (and a folder entry itself) are created
    // or passed through: each must be a folder of its own, not a link or a file.
    const qsizetype folders = entry.kind == Kind::Folder ? parts.size() : parts.size() - 1;
    for (qsizetype k = 1; k <= folders; ++k) {
        const QString relative = QStringList(parts.mid(0, k)).join(QLatin1Char('/'));
        if (m_nodes.value(relative).other)
            throw EZipUnsafeEntry(entry.entryName);
        const QString path = m_root + QLatin1Char('/') + relative;
        switch (diskKind(path)) {
        case DiskKind::Link:
            throw EZipUnsafeEntry(entry.entryName);
        case DiskKind::Other:
            throw EZipError(QStringLiteral("Не удалось создать папку «%1»").arg(path));
        default:
            break;
        }
    }
    if (entry.kind == Kind::Folder)
        return;
    const QString path = m_root + QLatin1Char('/') + entry.relative;
    if (m_nodes.value(entry.relative).folder)
        throw EZipUnsafeEntry(entry.entryName);
    if (diskKind(path) == DiskKind::Folder)
        throw EZipError(QStringLiteral("Не удалось создать файл «%1»: на его месте папка").arg(path));
    if (entry.kind != Kind::Link)
        return;
    const QString& target = entry.linkTarget;
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QChar(0)))
        throw EZipUnsafeEntry(entry.entryName);
    QStringList stack = parts.mid(0, parts.size() - 1);
    int hops = 0;
    if (!Resolve(stack, target, hops))
        throw EZipUnsafeEntry(entry.entryName);
}

bool TZipExtractPlan::Resolve(QStringList& stack, const QString& path, int& hops) const
{
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
            continue;
        }
        // A name that is not there (yet) is taken for a folder: whatever is made
        // there later, a path through it must still stay inside.
        stack << part;
        QString target;
        if (!LinkAt(stack.join(QLatin1Char('/')), target))
            continue;
        if (++hops > MaxLinkHops)
            return false;
        stack.removeLast();
        if (target.startsWith(QLatin1Char('/'))) {
            // Only a link already in the folder gets here with an absolute target.
            target = RelativeToRoot(target);
            if (target.isNull())
                return false;
            stack.clear();
        }
        if (!Resolve(stack, target, hops))
            return false;
    }
    return true;
}

bool TZipExtractPlan::LinkAt(const QString& relative, QString& target) const
{
    const auto node = m_nodes.constFind(relative);
    if (node != m_nodes.constEnd()) {
        // The archive decides what stands there once it is extracted.
        if (!node->link)
            return false;
        target = node->linkTarget;
        return true;
    }
    const QString path = m_root + QLatin1Char('/') + relative;
    if (diskKind(path) != DiskKind::Link)
        return false;
    target = readLink(path);
    // A link that cannot be read is taken as leading nowhere safe.
    if (target.isEmpty())
        target = QStringLiteral("/");
    return true;
}

QString TZipExtractPlan::RelativeToRoot(const QString& absolute) const
{
    // Not cleaned: its ".." parts are walked like any others.
    if (absolute == m_root)
        return QString(QLatin1String(""));
    if (absolute.startsWith(m_root + QLatin1Char('/')))
        return absolute.mid(m_root.size() + 1);
    return QString();
}
