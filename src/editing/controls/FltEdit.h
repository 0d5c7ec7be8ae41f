#pragma once

#include "core/data/DataSet.h"
#include "editing/controls/FltManager.h"

#include <QLineEdit>

class QMenu;

enum TLanguage { lnEnglish, lnRussian };

// A filter box under a grid's column: what is typed filters the box's dataset
// at once, row by row, through the filter manager (TFltManager). Its context
// menu offers rows with an empty or a filled field and clearing the box; the
// two special texts are shown grey, and any key but Left and Right leaves them.
class TFltEdit : public QLineEdit, public IFltBox, private IDataSetObserver
{
    Q_OBJECT

public:
    static const char* const EmptyRowsText;
    static const char* const FilledRowsText;

    explicit TFltEdit(QWidget* parent = nullptr);
    ~TFltEdit() override;

    TDataSet* FltDataSet() const override { return m_dataSet; }
    void SetFltDataSet(TDataSet* dataSet);
    QString FltFieldName() const override { return m_fieldName; }
    // Stores the name and empties the box.
    void SetFltFieldName(const QString& fieldName);
    QString FltText() const override { return text(); }
    bool FilterDisabled() const override { return m_filterDisabled; }
    // Stores the flag and filters again.
    void SetFilterDisabled(bool disabled);
    // True while the box filters its dataset.
    bool Filtering() const { return m_filtering; }
    // The keyboard layout asked for on entry. The desktop keeps one layout per
    // session, so the switch is kept but does nothing.
    TLanguage Language() const { return m_language; }
    void SetLanguage(TLanguage language) { m_language = language; }
    bool LngSwitch() const { return m_lngSwitch; }
    void SetLngSwitch(bool on) { m_lngSwitch = on; }
    // True while one of the two special texts is shown.
    bool InSpecialDisplay() const { return m_inReadOnlyMode; }
    // The box's menu commands: rows with an empty field, with a filled field, clearing.
    void ChooseEmptyRows();
    void ChooseFilledRows();
    void ClearFieldFilter();
    QMenu* InternalMenu() const { return m_menu; }

signals:
    // The text changed and the dataset was filtered by it.
    void FltChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DataSetDestroyed(TDataSet&) override;
    void TextChanged();
    void ShowSpecial(const QString& text);
    void EndSpecial();

    TDataSet* m_dataSet = nullptr;
    QString m_fieldName;
    TLanguage m_language = lnRussian;
    bool m_lngSwitch = false;
    bool m_filterDisabled = false;
    bool m_filtering = false;
    bool m_inReadOnlyMode = false;
    QPalette m_savePalette;
    QMenu* m_menu = nullptr;
};
