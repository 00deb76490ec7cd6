/*
 * Plays short scripts of clicks and typed text on the options dialogs of the output formats and
 * checks what reaches the writer. with_dialog opens the dialog of a writer and runs a callback
 * inside it, play carries out the steps there, and changed_options then lists what differs from a
 * fresh writer of the same format. Each script starts from a new writer, so an expected text names
 * just the options its steps have changed.
 */
#include "logging/signals/dialogs/output_dialogs.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_writer.h"
#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QTest>

using test_support::child;

namespace {

/// Plays "name" as a click and "name=text" as typing over the widget's content.
void play(QDialog& dialog, const QString& steps)
{
    // A space ends a step and the first '=' ends the widget name, so typed text may contain '='
    // but no space.
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        auto& widget = child<QWidget>(dialog, step.section('=', 0, 0));
        // A user cannot work a disabled widget, so the order of steps counts: a check box or radio
        // button that enables a field has to come before the field.
        EXPECT_TRUE(widget.isEnabled()) << step.toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
            button->click();
            continue;
        }
        // With nothing after the '=', a line edit is just emptied. A combo box gets the keys as
        // they are, and typing 9 selects the item that starts with 9.
        if (auto* field = qobject_cast<QLineEdit*>(&widget))
            field->clear();
        QTest::keyClicks(&widget, step.section('=', 1));
    }
}

/// Opens the options dialog and lets `use` work in it.
void with_dialog(OutputWriter& writer, const std::function<void(QDialog&)>& use)
{
    test_support::FakePrompts prompts;
    bool opened = false;
    prompts.on_dialog = [&](QDialog& dialog) {
        opened = true;
        use(dialog);
    };
    writer.options_dialog(nullptr);
    // Without this check a dialog that never opens would pass unnoticed, because the expectations
    // inside `use` would not run.
    EXPECT_TRUE(opened);
}

std::unique_ptr<OutputWriter> make_writer(const QString& format)
{
    register_output_formats_with_dialogs();
    return OutputFormat::find(format)->create_writer();
}

QString changed_options(const OutputWriter& writer)
{
    // Values are compared with those of a new writer, so an option set back to its default does
    // not show up. The result follows the writer's option order, not the order of the steps.
    const auto defaults = writer.format_entry()->create_writer();
    QStringList changes;
    for (const OutputOption& option : writer.options()) {
        if (option.value() != defaults->option(option.name()).value())
            changes << option.name() + '=' + option.to_string();
    }
    return changes.join(' ');
}

} // namespace

TEST(OptionsDialogs, StoreTheEntriesOnOkOnlyAndShowThemAgain)
{
    const test_support::CommaLocale locale;
    // Reals are expected with a point and six decimals although the locale uses a decimal comma,
    // and the typed 2,000 is stored as 2000. Values typed for a choice that is switched off later
    // are still stored: DIAdem/DAT keeps time_start=8 with time_implicit=false. In the second
    // RPCIII row the second click undoes the first, so nothing changes.
    const struct {
        const char* format;
        QString steps;
        const char* changes;
    } cases[] = {
        {"CSV",
         "cb_comment te_comment=hi le_column_separator=| le_number_of_signals=3 cb_comma rb_counter cb_repeat_values "
         "cb_add_separator_to_end_of_line cb_full_signal_names rb_phys combo_decimal_places=9 cb_maximum_file_size "
         "le_maximum_file_size=100 cb_maximum_number_of_messages le_maximum_number_of_messages=2,000 rb_time_implicit "
         "le_time_interval=20",
         "add_comment=true limit_maximum_number_of_messages=true limit_maximum_file_size=true repeat_value=true "
         "full_signal_names=true comma=true comment=hi column_separator=| add_separator_to_end_of_line=true "
         "maximum_number_of_signals=3 decimal_places=9 maximum_file_size=100 maximum_number_of_messages=2000 "
         "time_format=2 signal_format=2 time_implicit=true time_interval=20"},
        {"DIAdem/DAT",
         "le_time=50 rb_after_samples le_samples=4 rb_novalue_other le_novalue=-1.5 le_time_start=8 le_time_interval=2 "
         "rb_time_explicit",
         "novalue_mode=2 novalue_samples=4 novalue_time=50 novalue_value=-1.500000 novalue_use_diadem_default=false "
         "time_implicit=false time_start=8 time_interval=2"},
        {"Stiegele/MDF", "le_default_value=0.5 le_time_start=3 le_time_interval=4 cb_time_channel",
         "default_value=0.500000 time_start=3 time_interval=4 time_channel=true"},
        {"RPCIII",
         "le_default_value=0.5 le_time_interval=4 rb_frequency le_time_frequency=12.5 rb_all_channels_must_be_valid",
         "default_value=0.500000 all_channels_must_be_valid=true time_interval=4 time_frequency=12.500000 "
         "time_has_frequency=true"},
        {"RPCIII", "rb_all_channels_must_be_valid rb_all_channels_must_be_valid", ""},
        {"MatlabL5/DAT", "rb_nan_replace le_nan_replace=2.5 rb_time_implicit le_time_interval=4 cb_full_signal_names",
         "nan_mode=2 nan_value=2.500000 time_implicit=true time_interval=4 full_signal_names=true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto writer = make_writer(c.format);
        with_dialog(*writer, [&](QDialog& dialog) {
            test_support::screenshot(dialog, dialog.objectName());
            play(dialog, c.steps + " pb_cancel");
        });
        EXPECT_EQ(changed_options(*writer), "");
        with_dialog(*writer, [&](QDialog& dialog) { play(dialog, c.steps + " pb_ok"); });
        EXPECT_EQ(changed_options(*writer), c.changes);
        // The dialog must load the stored values when it opens; if it showed the defaults, this
        // plain OK would write them back.
        with_dialog(*writer, [&](QDialog& dialog) { play(dialog, "pb_ok"); });
        EXPECT_EQ(changed_options(*writer), c.changes);
    }
}

TEST(OptionsDialogs, OfferOkOnlyForUsableEntries)
{
    // Each mend is played on top of its spoil, in the same dialog. It either corrects the entry,
    // at the edge of the range where there is one (99 fails, 100 passes), or switches off the
    // choice that needs it: the bad 999 no longer counts once its check box is cleared.
    const struct {
        const char* format;
        const char* spoil;
        const char* mend;
    } cases[] = {
        {"CSV", "cb_maximum_file_size le_maximum_file_size=99", "le_maximum_file_size=100"},
        {"CSV", "cb_maximum_number_of_messages le_maximum_number_of_messages=999", "cb_maximum_number_of_messages"},
        {"DIAdem/DAT", "le_time=", "rb_never"},
        {"DIAdem/DAT", "rb_novalue_other le_novalue=", "le_novalue=1"},
        {"DIAdem/DAT", "le_time_interval=0", "rb_time_explicit"},
        {"Stiegele/MDF", "le_default_value=", "le_default_value=0"},
        {"Stiegele/MDF", "le_time_interval=0", "le_time_interval=1"},
        {"RPCIII", "le_time_interval=0", "rb_frequency"},
        {"RPCIII", "rb_frequency le_time_frequency=1000.5", "le_time_frequency=1000"},
        {"MatlabL5/DAT", "rb_nan_replace le_nan_replace=", "rb_nan_keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoil);
        // The temporary writer lives until the end of the whole statement and so outlasts the
        // dialog.
        with_dialog(*make_writer(c.format), [&](QDialog& dialog) {
            play(dialog, c.spoil);
            EXPECT_FALSE(child<QPushButton>(dialog, "pb_ok").isEnabled());
            play(dialog, c.mend);
            EXPECT_TRUE(child<QPushButton>(dialog, "pb_ok").isEnabled());
        });
    }
}

TEST(OptionsDialogs, KeepValuesTheyCannotShow)
{
    const auto writer = make_writer("DIAdem/DAT");
    // No choice in the dialog stands for mode 7, and shown with six significant digits the number
    // would read back as 1234570. An OK without any edit must leave both as they were.
    writer->set_option("novalue_mode", 7);
    writer->set_option("novalue_value", 1234567.125);
    with_dialog(*writer, [](QDialog& dialog) { play(dialog, "pb_ok"); });
    EXPECT_EQ(changed_options(*writer), "novalue_mode=7 novalue_value=1234567.125000");
}
