#pragma once

#include <QWidget>

#include <vector>

class QPushButton;
class QTableWidget;
struct TTranzitFileEntry;

// The file table of the transit file page: the names of the attached files
// and the five buttons over them. The page decides what the buttons do and
// when they are enabled.
class TTranzitFileTable : public QWidget
{
    Q_OBJECT

public:
    explicit TTranzitFileTable(QWidget* parent = nullptr);

    // Shows the names of the entries; the selection is cleared.
    void Show(const std::vector<TTranzitFileEntry>& entries);
    // The selected rows in order.
    std::vector<int> Selected() const;
    void Select(const std::vector<int>& rows);

    QTableWidget* grdPaymentReq = nullptr;
    QPushButton* btAddFile = nullptr;
    QPushButton* btDelFile = nullptr;
    QPushButton* btOpenFile = nullptr;
    QPushButton* btSaveFile = nullptr;
    QPushButton* btSaveAllFiles = nullptr;

signals:
    // A row was double clicked (the file is to be opened).
    void RowActivated();
    void SelectionChanged();
};
