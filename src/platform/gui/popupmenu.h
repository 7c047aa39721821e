#pragma once
// PopupMenu: a pop-up menu of text rows (promotable from a QComboBox).
// Rows hold stored bytes, shown as plain text. ListIndex is the chosen row, -1
// for none; a menu just filled has none chosen.
// Change: filling or emptying raises nothing; setting ListIndex by code raises
// Change every time, even to the row already chosen; a user's choice raises it
// when the row differs.
// A row too wide for the closed menu shows there shortened in its middle with
// an ellipsis (ShortenToFit, the rule of every shortened text) and is the
// menu's tooltip while chosen; in the open list such a row has its whole text
// as its tooltip. What the program reads back (List, Text) is always the whole
// row. The menu's tooltip is its own: it follows the chosen row.
#include <functional>
#include <string>
#include <QComboBox>
#include <QFont>
#include <QHash>

class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    std::function<void()> Change;

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int ListCount() const { return count(); }
    std::string List(int row) const;      // a row's text
    int ListIndex() const { return currentIndex(); }
    // -1 chooses none; another row number outside the menu changes nothing.
    void SetListIndex(int row);
    std::string Text() const { return List(currentIndex()); }

protected:
    virtual void Event_Change();
    void initStyleOption(QStyleOptionComboBox* option) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A row's text as the closed menu has room for it.
    QString fitted(const QString& text) const;
    void fitRow(int row);
    void fitRows();
    void followChosenRow();

    bool moved_ = false;
    // The closed menu's texts as fitted to the room and font they were fitted
    // for: a menu filled again with the same rows (a list refreshed) measures
    // none of them again.
    mutable QHash<QString, QString> fittedTexts_;
    mutable int fittedRoom_ = -1;
    mutable QFont fittedFont_;
};
