#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The moves and copies of received files into the workstation's folders that
// the import of one message asks for. A file system cannot take part in the
// message's transaction, so they wait for it: carried out once it commits,
// dropped when it rolls back, so that a failed message leaves no file behind
// and the next run that takes it again makes no second copy.
class TPendingFileOperations
{
public:
    // Moves the file to the target path, or a free name derived from it when
    // that is taken; with withTwin the file's ".SGN" twin, when it lies beside
    // it, follows under the name the file got.
    void Move(const QString& source, const QString& target, bool withTwin);
    // Copies the file to the target path, or a free name derived from it.
    void Copy(const QString& source, const QString& target);

    // Carries them out in order and empties the list. One that fails does not
    // stop the others; each failure's text is answered.
    QStringList Perform();
    void Discard() { m_operations.clear(); }
    bool IsEmpty() const { return m_operations.empty(); }

private:
    struct TOperation {
        QString source;
        QString target;
        bool copy = false;
        bool withTwin = false;
    };
    std::vector<TOperation> m_operations;
};
