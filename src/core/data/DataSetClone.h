#pragma once

#include "core/data/DataSet.h"

// A second cursor over the rows of an open dataset: the rows the original
// shows, in its order, with the values its fields give (the pending insert or
// edit of the original's current row included), and the original's bookmarks,
// so that a row found here can be compared with the original's current row or
// made current there. It has its own current row, fields, Locate and Eof, and
// never moves the original. It follows the original: every change of its rows
// (also while the original's controls are disabled) is read again here, the
// current row kept where it still is; while the original is closed it shows no
// rows. It is read-only.
//
// A clone of every held row also shows the rows the original's filter hides
// (a detail restricted to its master's children, walked whole), in the order
// they are held; the original's pending edit shows in its row, a row still
// being inserted does not.
enum class TCloneRows { Shown, Held };
// A clone that follows on sync only marks its rows stale when the original
// changes and reads them again at Sync, so that bulk changes of a large
// original do not read all its rows once per change.
enum class TCloneFollow { Always, OnSync };

class TDataSetClone : public TDataSet, private IDataSetObserver
{
public:
    // Opens over the rows of source, on the first row. A closed source raises
    // EDatabaseError.
    explicit TDataSetClone(TDataSet& source, TCloneRows rows = TCloneRows::Shown,
                           TCloneFollow follow = TCloneFollow::Always);
    ~TDataSetClone() override;

    // The dataset cloned; nullptr once it is destroyed.
    TDataSet* Source() const { return m_source; }
    // Reads the original's rows again when they changed since the last read
    // (the current row kept where it still is); answers the clone.
    TDataSetClone& Sync();
    // An index of the clone's own, known by its name: its rows in the order
    // of those fields ("a;b", each ascending, NULL first, decimals by value,
    // texts by their characters, rows of equal keys in the original's order)
    // instead of the original's; the current row stays. A field the clone
    // lacks raises EDatabaseError.
    void SetIndex(const QString& name, const QString& fields);
    const QString& IndexName() const { return m_indexName; }

protected:
    void InternalOpen() override;

private:
    void AppendSourceRows();
    // Puts the rows in the order of the index.
    void SortRows(std::vector<std::pair<TBookmark, QVector<QVariant>>>& rows) const;
    // Reads the rows again after the original changed them.
    void Follow();
    bool SameFields() const;

    void DataSetReset(TDataSet&) override { Follow(); }
    void RowInserted(TDataSet&, int) override { Follow(); }
    void RowRemoved(TDataSet&, int) override { Follow(); }
    void RowChanged(TDataSet&, int) override { Follow(); }
    void DataSetDestroyed(TDataSet&) override;
    bool FollowsWhileControlsDisabled() const override { return true; }

    TDataSet* m_source;
    TCloneRows m_rows;
    TCloneFollow m_follow;
    bool m_stale = false;
    QString m_indexName;
    QStringList m_indexFields;
};
