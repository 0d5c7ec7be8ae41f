#pragma once

#include "editing/forms/FrameBaseTypeF.h"
#include "ownerlists/editor/ShareholderTableRules.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class QCheckBox;
class TDBOrder62;
class TDataSetClone;
class TFiltereddxDBGrid;
class TFltPanel;

// The columns of the shareholder table over the rows of its shown dataset:
// stored fields, the name, and the texts computed per shareholder (its
// balances, encumbrances, securities in delivery, the Yes/No flags and the
// operation of the row). Rows are the dataset's, in its order.
class TOlShareholderColumns : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TKind { ckField, ckBalance, ckYesNo, ckBlocked, ckFrozen, ckOperation };
    struct TColumn
    {
        const char* caption;
        const char* field;
        TKind kind;
    };
    // In order; the last two are hidden.
    static const QList<TColumn>& Columns();
    static constexpr int kHiddenColumns = 2;

    // Follows the rows of source (the grid's model of the dataset).
    TOlShareholderColumns(QAbstractItemModel* source, QObject* parent);

    // The dataset shown, the document its texts come from, and whether rows of
    // deleted clients are grey.
    void Bind(TDataSet* dataSet, const TDBOrder62* doc, bool greyDelCategory);
    // The computed texts of the shareholder, held for the last one asked.
    const TShareholderTexts& Texts(int shareholderId);
    // The texts as the grid shows them.
    QString Text(int row, int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString FieldText(int row, const char* field) const;

    QAbstractItemModel* m_source;
    TDataSet* m_dataSet = nullptr;
    const TDBOrder62* m_doc = nullptr;
    bool m_greyDel = false;
    int CalculatedSH_ID = -1;
    TShareholderTexts m_texts;
};

// The shareholders of an owner list in a grid, restricted to the register
// lists of one category and/or one account, with the texts computed per
// shareholder beside the stored columns. It edits nothing: the embedding
// window reacts to its double click and to the moves of its rows. The
// document is bound by InitializeSHTableFrame before OpenCurrentOL.
class TfrmOlShareholderTable : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    using TAfterScroll = std::function<void(TDataSet&)>;
    using TDblClick = std::function<void()>;

    explicit TfrmOlShareholderTable(QWidget* parent = nullptr);
    ~TfrmOlShareholderTable() override;

    QWidget* pnlShowReplaceClient = nullptr;
    QCheckBox* cbShowReplaceClient = nullptr;
    TFiltereddxDBGrid* grid = nullptr;
    TFltPanel* FltPanel1 = nullptr;
    TOlShareholderColumns* Columns() const { return m_columns; }

    // Binds the document: its shareholders through the frame's own cursor,
    // the handlers of the embedding code, and the box of the replaced clients
    // shown only when asked.
    void InitializeSHTableFrame(TDBOrder62* DBO62, bool IsGreyDelCategory, TAfterScroll AfterScroll,
                                TDblClick OnDblClick, bool ShowReplaceClient);
    // The shareholders of the register lists of the category and account
    // (empty: any) of the bound document.
    void OpenCurrentOL(const QString& ARegisterCategory, const QString& ARLAccount);
    // The shareholders of the account in another document, through that
    // document's own cursor.
    void OpenCorpActionShareholders(TDBOrder62* DBO62, const QString& ARLAccount);

    // ol_register_id and ol_shareholder_id of the current row; -1 without one.
    int RegisterListId() const;
    int ShareholderID() const;
    // The shown dataset has no row.
    bool ListIsEmpty() const;
    // The dataset shown.
    TDataSet* Tbl() const;
    // The shown rows stay as they are.
    void CloseTable() {}
    void FixChanges() override {}

private:
    void ApplyFilter();
    void Show(TDataSet& dataSet, const TDBOrder62& doc, const QString& filter);
    void AttachFieldTexts(TDataSet& dataSet);
    int CurrentInt(const char* field) const;

    bool FIsGreyDelCategory = false;
    TDBOrder62* FDBO62 = nullptr;
    TAfterScroll FAfterScroll;
    std::unique_ptr<TDataSetClone> CloneShareholder;
    QString FInitialFilter;
    TDataSet* FShown = nullptr;
    TOlShareholderColumns* m_columns = nullptr;
};
