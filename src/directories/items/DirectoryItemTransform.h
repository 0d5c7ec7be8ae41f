#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TDataSet;
class TDBCodeEdit;
class TkvbDBEdit;

// The file filter of the transformation files.
extern const QString sTransformFileFilter;
// The key of a region: a code is unique within its country.
extern const QString sRegionKeyFields;

// A transformation delivered with the system (is_system other than "N") is
// shown, never changed.
bool TransformIsViewOnly(const QString& isSystem);
// "Преобразование", with " [Только просмотр]" for a view-only one.
QString TransformCaption(bool viewOnly);
// The key for a new transformation, from the program's counter "transform_id"
// (never behind the keys already in the table), so that two workstations
// adding at once get different keys.
int NewTransformId(const QSqlDatabase& db);
// The file's name without folder into file_name and its contents, zipped,
// into file_body.
void LoadTransformFile(TDataSet& row, const QString& fileName);
// The stored contents, unzipped, as the file; False when nothing is stored.
bool SaveTransformFile(TDataSet& row, const QString& fileName);

// The editor of one format transformation: its document type, name, XSL file
// (loaded into the row and saved back) and the output settings.
class TfrmDirectoryItemTransform : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemTransform(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryItemTransform() override;

    // The base binding; a new row gets its key and is_system "N"; the file
    // list, the caption and the view-only state follow the row.
    void SetDataSet(TDataSet* DataSet) override;
    // The document type is required: the table takes no row without one.
    void SetChecks(TDataSet* DataSet) override;
    bool ViewOnly() const { return FViewOnly; }

    // "Загрузить" and "Выгрузить".
    void btLoadClick();
    void btSaveClick();

    TDBCodeEdit* edDocType = nullptr;
    TkvbDBEdit* edDescription = nullptr;
    QListWidget* lvFile = nullptr;
    QPushButton* btLoad = nullptr;
    QPushButton* btSave = nullptr;
    TkvbDBEdit* edExt = nullptr;
    QCheckBox* cbDos = nullptr;

private:
    void RefreshFileList();
    void ShowDos();

    QSqlDatabase FDb;
    bool FViewOnly = false;
};

// The editor of one region: code, country and name.
class TfrmDirectoryItemRegion : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemRegion(QWidget* parent = nullptr);
    ~TfrmDirectoryItemRegion() override;

    TkvbDBEdit* edRegionCode = nullptr;
    TkvbDBEdit* edCountryCode = nullptr;
    TkvbDBEdit* edName = nullptr;
};
