#pragma once

#include "directories/items/Plugin.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAbstractItemDelegate;
class TDBTranzitContragents;

// The text of the envelope a participant's documents are sent in, by its
// stored code: "OPN" open, "CLS" closed, anything else given in the document.
QString TranzitEnvelopeText(const QString& encryptedType);

extern const QString sTranzitContragentsDirName;
extern const QString sTranzitContragentEditorMissing;

// The plug-in directory "Участники транзита": the participants of the transit
// exchange, kept by the directory's own data object (the one shared while the
// directory is open) and edited in the participant editor.
class TTranzitContragentsDir : public TDirectory
{
public:
    // Shows the participant editor over the current participant; True for OK,
    // and changed tells whether it changed something.
    using TEditor = std::function<bool(TDBTranzitContragents& data, bool& changed)>;

    explicit TTranzitContragentsDir(const QSqlDatabase& connection, TEditor editor = {});
    ~TTranzitContragentsDir() override;

    bool Modified() const override;
    bool IsEmpty() const override;
    QString DirectoryName() const override { return QString(); }
    QString GetName() const override { return sTranzitContragentsDirName; }
    // A new participant (legal entity, checked by name and documents, the
    // envelope given in the document) is edited at once and removed again
    // when the editor is not confirmed.
    bool AddItem() override;
    bool DeleteItem(const QVariant& key) override;
    bool EditItem(const QVariant& key) override;
    bool UpdateChange() override;
    bool CancelChange() override;
    TDataSet* GetDataSet() override;
    // The envelope column shows the text of the participant's code.
    void AddColumnToGrid(TFiltereddxDBGrid* grid) override;

    TDBTranzitContragents& Data() const { return *FData; }
    // The grid column of encrypted_type; -1 until a grid is bound.
    int EncriptedTypeIndex = -1;

private:
    // Takes the envelope text off the grid it was put on.
    void DropEnvelopeText();

    std::unique_ptr<TDBTranzitContragents> FData;
    TDBTranzitContragents* m_sharedBefore = nullptr;
    TEditor FEditor;
    QPointer<QAbstractItemDelegate> m_envelopeText;
};
