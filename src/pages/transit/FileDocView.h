#pragma once

#include "pages/transit/OpenedCopies.h"

#include "editing/window/BaseOrderView.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QToolButton;
class TCodeEdit;
class TFileDocList;

// The registration page of a file document ("file_doc", "Рег.форма"): its
// number, date and file type, and its one file, which the user attaches,
// removes, opens and saves. Changes reach the database only in the edit
// window's one save. A file is opened as a copy in the page's private folder
// handed to the desktop's viewer, registered under the document's garbage key
// and deleted when the document closes.
class TfrmFileDocView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmFileDocView(QWidget* parent = nullptr);
    ~TfrmFileDocView() override;

    QLineEdit* edDocNum = nullptr;
    QLineEdit* edDocDate = nullptr;
    TCodeEdit* edFileType = nullptr;
    QLineEdit* edFileTypeName = nullptr;
    QListWidget* lstFiles = nullptr;
    QToolButton* btAddFile = nullptr;
    QToolButton* btDelFile = nullptr;
    QToolButton* btOpenFile = nullptr;
    QToolButton* btSaveFile = nullptr;

    TFileDocList& Files() const { return *FFiles; }
    const QString& FileType() const { return FFileType; }
    // The open dialog's filter of the file type.
    const QString& OpenFilter() const { return FOpenFilter; }

    // "Добавить файл": the file chosen in the open dialog.
    void AddFileClick();
    // The file through the type's check; false (told and logged) when refused.
    bool AddFile(const QString& path);
    // "Удалить файл (только из списка)", after the question.
    void RemoveFileClick();
    // "Открыть файл".
    void OpenFileClick();
    // "Сохранить файл на диске".
    void SaveFileClick();
    void EnableButtons();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    bool ValidCheck(QString& ErrorText) override;
    void CloseData() override;

private:
    void ShowFiles();

    std::unique_ptr<TFileDocList> FFiles;
    TOpenedCopies FOpened{QStringLiteral("filedocopen")};
    QString FFileType;
    QString FOpenFilter;
    bool FLoaded = false;
};
