#pragma once

#include <QStringList>

class TDBOrder62;

// The shareholders of an owner list that the user edited by hand, to be
// written back to the directory of owners: each mark is "<ol_register_id>;
// <ol_shareholder_id>" of one shareholder.
class TManualEdit
{
public:
    explicit TManualEdit(TDBOrder62& order) : FDB62(order) {}

    TDBOrder62& DB62() const { return FDB62; }
    const QStringList& Marks() const { return FMarks; }
    // Marks the current shareholder (once).
    void MakeManualEdit();
    // Takes the current shareholder's mark away.
    void UnMakeManualEdit();
    // True when a marked shareholder is still one of the document's.
    bool IsManualEdit() const;
    // Writes the marked shareholders of the lists "ADD" and "REP" into the
    // directory of owners, each at once, and empties the marks. False, the
    // marks kept and nothing written, when another workstation edits the
    // directory. Comes with the exchange with the directory
    // (ownerlists/directory), which links the directory's data.
    bool SaveMakeManualEdit();

private:
    QString CurrentMark() const;

    TDBOrder62& FDB62;
    QStringList FMarks;
};
