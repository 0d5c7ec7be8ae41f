#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>

class TRowTextColumns;

// The encumbrances of one blocked position, each opened in the encumbrance
// dialog of the document's format. The embedding code chooses the dataset,
// the key, the dialog class and the format (DocVersion, before SetDataSet);
// the list shows each kind's name from that format's dictionary and hands
// the pledgee's detail datasets to every dialog it makes.
class TBlockTypeListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TBlockTypeListFrame(QWidget* parent = nullptr);

    // The document's format ("FCDR_12_02" ...); writing loads the kinds' names.
    const QString& DocVersion() const { return FDocVersion; }
    void SetDocVersion(const QString& version);
    // Handed to every dialog the list makes.
    bool UsePartadBlockDictionaries() const { return FUsePartadBlockDictionaries; }
    void SetUsePartadBlockDictionaries(bool value) { FUsePartadBlockDictionaries = value; }
    // The pledgee's detail datasets (any may stay null).
    TDataSet* IdentDocsDataSet = nullptr;
    TDataSet* PhonesDataSet = nullptr;
    TDataSet* EmailsDataSet = nullptr;

    // The name of a kind in the format's dictionary; empty for a code not in it.
    QString BlockTypeName(const QString& code) const;

    // A list bound without a format is a fault of its embedding code:
    // "Не указана версия документа" is raised here, not at every repaint.
    void SetDataSet(TDataSet* DataSet) override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

private:
    // The list's settings and datasets given to a dialog.
    void HandOver(TfrmDirectoryItemBase& editor) const;

    QString FDocVersion;
    bool FUsePartadBlockDictionaries = true;
    QHash<QString, QString> FBlockTypeDictionary;
    TRowTextColumns* FTextColumns = nullptr;
};
