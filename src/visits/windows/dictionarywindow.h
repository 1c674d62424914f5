#pragma once

#include "visits/codeddictionary.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vortan::visits {

class DictionaryEntryEditor;
class DictionaryModel;

// The dictionary of one kind (diagnoses, treatments or materials): the doctor picks one or more
// entries for the visit description, and adds, changes and deletes entries.
class DictionaryWindow : public QDialog
{
    Q_OBJECT
public:
    DictionaryWindow(store::RecordStore *store, CodedKind kind, QWidget *parent = nullptr);

    CodedKind kind() const { return m_kind; }
    // The entries Wybierz took, in the order they were selected.
    QList<DictionaryEntry> chosen() const { return m_chosen; }

    QTableView *grid() const { return m_grid; }
    DictionaryModel *model() const { return m_model; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *searchColumn() const { return m_column; }
    // The editor of Dodaj and Popraw, while it is open (tests drive it).
    DictionaryEntryEditor *openEditor() const { return m_editor; }

public slots:
    void reloadEntries();
    void chooseSelected();
    void addEntry();
    void editEntry();
    void deleteEntry();
    void findTyped();

signals:
    void refreshRequested(const QString &prefix);

private:
    void showEntryRow(int id);
    void runEditor(const DictionaryEntry &entry);

    store::RecordStore *m_store;
    DictionaryRepository m_repository;
    CodedKind m_kind;
    DictionaryModel *m_model = nullptr;
    QList<DictionaryEntry> m_chosen;
    DictionaryEntryEditor *m_editor = nullptr;

    QLineEdit *m_search = nullptr;
    QComboBox *m_column = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

// One dictionary entry being added or changed. Zapisz writes it and closes; a refused text or
// another workstation's change is told and the editor stays open with what was typed.
class DictionaryEntryEditor : public QDialog
{
    Q_OBJECT
public:
    DictionaryEntryEditor(store::RecordStore *store, CodedKind kind, const DictionaryEntry &entry,
                          QWidget *parent = nullptr);

    int savedId() const { return m_entry.id; }
    QLineEdit *field(const QString &label) const; // "Opis", "Kod", "ICD 9 CM", "Status", "TYP"

public slots:
    void save();

private:
    DictionaryRepository m_repository;
    CodedKind m_kind;
    DictionaryEntry m_entry;
    const DictionaryEntry m_asRead;
    QHash<QString, QLineEdit *> m_fields;
};

} // namespace vortan::visits
