#pragma once

#include "editing/window/BaseOrderView.h"
#include "pages/transit/TranzitLetterRules.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <vector>

class QLineEdit;
class QTableWidget;
class QToolButton;

// One letter slot of a package row: the name of the package file that
// carried the letter (without extension), the local copy's name (the
// letter's file id as text) and the letter's file id.
struct TLetterRef
{
    QString Name;
    QString FileName;
    int FileId = 0;
    // The package file that carried the letter; -1 when none was found.
    int PackageFileId = -1;
    QString PackageFileName;
};

// One package of the document (a row of tbPackages): a version of
// tranzit_docs that carries a letter identifier, with its three letters.
struct TPackageRow
{
    int TranzitDocID = 0;
    QString LetterGuid;
    QString OriginatorCode;
    QDateTime SendDate;
    QDateTime RecivDate;
    std::array<TLetterRef, 3> Letters;
};

// The page "Файлы" of transit documents ("trzfiles"): the packages of the
// document and, for the selected one, its three covering letters, each
// viewed through print form 4000 or saved. It edits nothing. The letters
// are written to a folder of the page's own, so two documents open at once
// never read or remove each other's copies; the folder goes with the page.
class TfrmFileTranzit : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmFileTranzit(QWidget* parent = nullptr);
    ~TfrmFileTranzit() override;

    QWidget* pnlGrid = nullptr;
    QTableWidget* grdLetters = nullptr;
    std::array<QLineEdit*, 3> edLetters{};
    std::array<QToolButton*, 3> btView{};
    std::array<QToolButton*, 3> btSave{};

    const std::vector<TPackageRow>& Packages() const { return tbPackages; }
    // The page's own folder of letter copies.
    QString LetterFolder() const;
    // The current package row; -1 with none.
    int CurrentRow() const;
    void SelectRow(int row);

    // "Просмотр": the slot's letter through print form 4000.
    void ViewLetter(TLetterSlot slot);
    // "Выгрузить": the package file, or the notice as "Winf.xml".
    void SaveLetter(TLetterSlot slot);

    void OpenBodyOrder(int ADocID) override;

private:
    void LoadPackages();
    void LoadLetters();
    void ShowRow();

    std::vector<TPackageRow> tbPackages;
    std::unique_ptr<QTemporaryDir> FFolder;
};
