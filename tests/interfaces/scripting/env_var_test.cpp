#include "interfaces/scripting/env_var_list.h"
#include "support/script_test.h"

using testing::ElementsAre;

namespace {

class EnvVars : public test_support::ScriptTest {
protected:
    test_support::FakeInterface first{host};
    test_support::FakeInterface second{host};
};

TEST_F(EnvVars, ConvertBetweenTypesWhateverTheLocale)
{
    const test_support::CommaLocale locale;
    const struct {
        EnvVarType type;
        std::variant<int32_t, double, std::string> written;
        int32_t as_int;
        double as_double;
        const char* as_text;
    } cases[] = {
        {EnvVarType::integer, -3.7, -3, -3.0, "-3"},
        {EnvVarType::integer, 1e300, INT32_MAX, INT32_MAX, "2147483647"},
        {EnvVarType::integer, " 12.9 km", 12, 12.0, "12"},
        {EnvVarType::real, 7, 7, 7.0, "7.000000"},
        {EnvVarType::real, "2.5e1", 25, 25.0, "25.000000"},
        {EnvVarType::real, "abc", 0, 0.0, "0.000000"},
        {EnvVarType::text, 1.5, 1, 1.5, "1.500000"},
        {EnvVarType::text, -4, -4, -4.0, "-4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as_text);
        ZelEnvVar variable(c.type, "v");
        if (const auto* integer = std::get_if<int32_t>(&c.written))
            variable.set_value_int(*integer);
        else if (const auto* real = std::get_if<double>(&c.written))
            variable.set_value_double(*real);
        else
            variable.set_value_string(std::get<std::string>(c.written));
        EXPECT_EQ(variable.value_int(), c.as_int);
        EXPECT_EQ(variable.value_double(), c.as_double);
        EXPECT_EQ(variable.value_string(), c.as_text);
    }
}

TEST_F(EnvVars, HooksRunForChangedNumbersAndForEveryText)
{
    ASSERT_EQ(compile(first, R"(
        envvar { int count; string note; }
        on envvar count { printf("count %d\n", envvarGetValueInt(this)); }
        on envVar "note" { printf("note\n"); }
    )"),
              0)
        << host.log().toStdString();
    const auto count = global_env_vars().find("count");
    const auto note = global_env_vars().find("note");

    for (const double value : {3.0, 3.0, 3.7}) {
        count->set_value_double(value);
        note->set_value_string("same");
        first.script_host().process_script_triggers();
    }
    EXPECT_THAT(printed(first), ElementsAre("count 3", "note", "note", "count 3", "note"));
}

TEST_F(EnvVars, ConflictingDeclarationsOnlyWarn)
{
    ASSERT_EQ(compile(first, "envvar { int speed; }"), 0);
    const struct {
        const char* script;
        const char* log;
    } cases[] = {
        {"envvar { extern int speed; }", ""},
        {"envvar { int speed; }", "Warning (line 1): EnvVar 'speed' defined twice (use 'extern' keyword).\n"},
        {"envvar { extern double speed; }", "Warning (line 1): EnvVar 'speed' already defined with different type.\n"},
    };
    for (const auto& c : cases) {
        host.clear_log();
        EXPECT_EQ(compile(second, c.script), 0);
        EXPECT_EQ(host.log(), c.log);
        EXPECT_EQ(global_env_vars().find("speed")->type(), EnvVarType::integer);
        EXPECT_EQ(global_env_vars().find("speed")->defining_source(), &first.script_host().source());
    }
}

TEST_F(EnvVars, LiveUntilTheirLastUserGoesAndKeepNoHookOfIt)
{
    ASSERT_EQ(compile(first, "envvar { int speed; } on envvar speed { printf(\"stale\\n\"); }"), 0);
    auto user = std::make_unique<test_support::FakeInterface>(host);
    ASSERT_EQ(compile(*user, "on envvar speed {}"), 0);
    const int32_t id = global_env_vars().find("speed")->id();

    // The hook is waiting when its script is replaced.
    global_env_vars().find("speed")->set_value_int(1);
    ASSERT_EQ(compile(first, ""), 0);
    global_env_vars().find_by_id(id)->set_value_int(2);
    first.script_host().process_script_triggers();
    EXPECT_THAT(printed(first), ElementsAre());
    EXPECT_EQ(global_env_vars().find("speed")->defining_source(), nullptr);

    user.reset();
    EXPECT_EQ(global_env_vars().find("speed"), nullptr);
    EXPECT_EQ(global_env_vars().find_by_id(id), nullptr);
    ASSERT_EQ(compile(first, "envvar { int speed; }"), 0);
    EXPECT_GT(global_env_vars().find("speed")->id(), id);
}

TEST_F(EnvVars, TextFunctionsStayInsideTheirArrays)
{
    ASSERT_EQ(compile(first, R"(
        envvar { string note; string unset; double ratio; }
        variables { char text[4]; char behind[4]; char endless[1]; }
        on start {
            strcpy(behind, "ok");
            printf("%d %d\n", putValueString(note, "abcdef"), putValueString(-1, "x"));
            printf("%g ", getValueData(note, text, 2));    printf("%s\n", text);
            printf("%g ", getValueData(note, text, 4));    printf("%s\n", text);
            printf("%g ", getValueData(ratio, text, 5));   printf("%s\n", text);
            printf("%g ", getValueData(ratio, text, -1));  printf("%s\n", text);
            printf("%g ", getValueData(-1, text, 3));      printf("%s\n", text);
            printf("%g ", getValueData(unset, text, 3));   printf("[%s] %s\n", text, behind);
            endless[0] = 'x';
            printf("%d\n", envvarSetValueString(note, endless));
            printf("%d %d ", putValue(ratio, 2.5), envvarSetValueInt(-1, 1));
            envvarGetValueString(ratio, text, 3);
            printf("%s %g %d %g\n", text, getValue(ratio), envvarGetValueInt(ratio), envvarGetValueDouble(-1));
        }
    )"),
              0)
        << host.log().toStdString();
    start_by_hand(first);
    EXPECT_THAT(printed(first), ElementsAre("0 -1", "0 ab", "0 abc", "-1 abc", "-1 abc", "-1 abc", "-1 [] ok", "-1",
                                            "0 -1 2.5 2.5 2 0"));
}

} // namespace
