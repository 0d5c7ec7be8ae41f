#pragma once

#include "pages/orders-operations/marking/Order18MARKMarkupsFrame.h"

#include <QStringList>

#include <optional>

class TExcelLoader;

// Format 2 of the distributions: marking types, rules and delivery, and the
// list written to a workbook ("Маркирование: в Excel") or rows read from one
// ("Маркирование: из Excel", or a workbook dropped on the edit window). An
// import is all or nothing: a workbook that fails leaves both lists as they
// were; the rows it reads are added after those the list holds.
class TOrder18MARKMarkupsV2Frame : public TOrder18MARKMarkupsFrame
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupsV2Frame(QWidget* parent = nullptr);
    ~TOrder18MARKMarkupsV2Frame() override;

    QAction* SaveToExcelAction = nullptr;
    QAction* LoadFromExcelAction = nullptr;

    // A read-only list loads nothing either.
    void SetReadOnly(bool value) override;
    // Writes the list into a new workbook and shows it; answers the file.
    QString SaveToExcel();
    // Asks for a workbook and loads it.
    void OnMenuLoadFromExcel();
    // A workbook dropped on the edit window: loaded when the user agrees.
    void OnDropLoadFromExcel(const QString& fileName);
    // Adds the workbook's rows; raises Exception with the import's text when it fails.
    void LoadFromExcel(const QString& fileName);
    // A deal-group code of the workbook's row against the active groups; the
    // directory's spelling of a code found.
    QString ValidateAgreementCode(const QString& code, int row);
    // The active deal groups, read once.
    const QStringList& LoadSUOCodes();

protected:
    TOrder18MARKMarkupsV2Frame(QWidget* parent, TMarkFormat format);

private:
    void ReadRows(TExcelLoader& loader, bool& fieldsDropped);
    void CheckSecurity(const QString& code, int row) const;

    std::optional<QStringList> FSUOList;
};

// Format 3: the section identifiers (neither written to nor read from a workbook).
class TOrder18MARKMarkupsV3Frame : public TOrder18MARKMarkupsV2Frame
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupsV3Frame(QWidget* parent = nullptr)
        : TOrder18MARKMarkupsV2Frame(parent, TMarkFormat::V3)
    {
    }
};
