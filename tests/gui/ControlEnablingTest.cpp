#include "widgets/ControlEnabling.h"
#include "widgets/Colors.h"
#include "widgets/SuperEdit.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The colour a field shows; Active, so a disabled control's own greying is not mistaken for it.
QColor Base(const QWidget* widget) {
    return widget->palette().color(QPalette::Active, QPalette::Base);
}

// A form with a group of fields, one of them two containers deep, and a dialog it owns.
struct Form {
    QDialog form;
    QGroupBox* group = new QGroupBox("Connection source", &form);
    QLineEdit* edit = new QLineEdit(group);
    QComboBox* combo = new QComboBox(group);
    QListWidget* list = new QListWidget(group);
    QSpinBox* spin = new QSpinBox(group);
    QPushButton* button = new QPushButton("B&uild...", group);
    QWidget* inner = new QWidget(group);
    TSuperEdit* deep = new TSuperEdit(inner);
    QDialog* owned = new QDialog(&form);
    QLineEdit* ownedEdit = new QLineEdit(owned);

    QList<QWidget*> fields() const { return {edit, combo, list, spin, deep}; }
};

} // namespace

TEST(ControlEnabling, RecursiveDisableReachesEveryDepthButLeavesFormsAlone) {
    Form f;
    const QColor buttonBase = Base(f.button);
    SetControlEnabled(&f.form, false, true);

    EXPECT_TRUE(f.form.isEnabled());
    EXPECT_FALSE(f.group->isEnabled());
    EXPECT_FALSE(f.button->isEnabled());
    for (QWidget* field : f.fields()) {
        EXPECT_FALSE(field->isEnabled()) << field->metaObject()->className();
        EXPECT_EQ(Base(field), ToQColor(clBtnFace)) << field->metaObject()->className();
    }
    EXPECT_EQ(f.edit->palette().color(QPalette::Disabled, QPalette::Base), ToQColor(clBtnFace));
    EXPECT_EQ(Base(f.button), buttonBase); // not an input field: no colour of its own
    EXPECT_TRUE(f.owned->isEnabled());
    EXPECT_TRUE(f.ownedEdit->isEnabled());

    SetControlEnabled(&f.form, true, true);
    for (QWidget* field : f.fields()) {
        EXPECT_TRUE(field->isEnabled()) << field->metaObject()->className();
        EXPECT_EQ(Base(field), ToQColor(clWindow)) << field->metaObject()->className();
    }
    EXPECT_TRUE(f.button->isEnabled());
}

TEST(ControlEnabling, WithoutRecursionOnlyTheControlChanges) {
    Form f;
    const QColor before = Base(f.edit);
    SetControlEnabled(f.group, false, false);
    EXPECT_FALSE(f.group->isEnabled());
    EXPECT_EQ(Base(f.edit), before);

    SetControlEnabled(f.edit, false, false);
    EXPECT_EQ(Base(f.edit), ToQColor(clBtnFace));
    SetControlEnabled(f.form.window(), false, false); // a form is never disabled
    EXPECT_TRUE(f.form.isEnabled());
}
