#pragma once

#include "mainwindow/doclist/FilterConditions.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSqlQuery;
class TDatePeriodBack;
class TDatePeriodForward;

// Lines "code=name" read from a statement.
class TCodeList : public QStringList
{
public:
    TCodeList() = default;
    // Runs the statement on the connection and adds code=name for every row.
    TCodeList(const QSqlDatabase& connection, const QString& sqlStatement, const QString& fieldName, const QString& fieldCode);
    QString Name(int index) const { return at(index).section(QLatin1Char('='), 1); }
    QString Code(int index) const { return at(index).section(QLatin1Char('='), 0, 0); }
};

// The filter of one document category: the panels its doc_filters rows name,
// their choices, and the conditions they add to the category's list.
class TfrmFilterDoc : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmFilterDoc(const QSqlDatabase& connection, QWidget* parent = nullptr);
    ~TfrmFilterDoc() override;

    // Shows the panels of the category's filters and fills their choices;
    // nothing when the category stays the same.
    void SetDocCategory(int value);
    int DocCategory() const { return FDocCategory; }
    // 5 plus the heights of the panels shown.
    int OptimalHeight() const { return FOptimalHeight; }
    // Appends the chosen conditions to the text.
    void GetFilterLine(QString& text) const;
    // The mnemonics whose panels are shown, in the panels' order.
    QStringList VisibleMnemonics() const;
    // Fills the action types of the category (each time its list drops down).
    void FillActionTypes();

    bool OldVisible = false;
    bool OldApply = false;

    // The widgets of the panels, for the list window and for tests.
    QCheckBox* cbOnlyMy = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbOrder = nullptr;
    QComboBox* cbCAType = nullptr;
    QComboBox* cbProvision = nullptr;
    QComboBox* cbFormCode = nullptr;
    QComboBox* cbActionType = nullptr;
    QComboBox* cbIso = nullptr;
    QComboBox* cbRead = nullptr;

private:
    QWidget* AddPanel(const char* mnemonic, int height);
    void FillChoices();
    QStringList Strings(const QString& sql, const std::function<QString(const QSqlQuery&)>& text) const;

    QSqlDatabase FConnection;
    int FDocCategory = -1;
    QString FDocCategoryCode;
    QString fnOrder;
    int FOptimalHeight = 5;
    std::vector<std::pair<QString, QWidget*>> FPanels;
    QWidget* FTopPanel = nullptr;
    TCodeList FProvisionType;
    bool FProvisionRead = false;
    QComboBox* FKDPeriodBox = nullptr;
    QComboBox* FFixPeriodBox = nullptr;
    QComboBox* FFinishPeriodBox = nullptr;
    std::unique_ptr<TDatePeriodBack> FKDPeriod;
    std::unique_ptr<TDatePeriodBack> FFixPeriod;
    std::unique_ptr<TDatePeriodForward> FFinishPeriod;
};

// The frame of the category, kept for the life of the program; every other
// frame met on the way is detached from its window.
TfrmFilterDoc* GetFilterFrame(int categoryId, const QSqlDatabase& connection);
// Frees every frame (at the end of the program and between tests).
void FreeFilterFrames();
