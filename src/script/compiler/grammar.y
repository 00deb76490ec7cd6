/* The grammar of the script language. Actions emit code at once, through the collaborators of `c`.
 *
 * Hosts read the rest of a hook's header straight from the lexer, and so does the `message` type. That works because
 * their actions run in states whose only move is a reduction, where the parser has not fetched a look-ahead token:
 * default reductions must stay on and look-ahead correction off.
 *
 * The parser is pushed its tokens, so that its stacks belong to run_grammar() and actions are free to throw. */

%require "3.8"
%expect 1 /* the dangling else, which goes to the nearest if */

%define api.prefix {script_yy}
%define api.token.prefix {GRAMMAR_}
%define api.value.type {GrammarValue}
%define api.pure full
%define api.push-pull push
%define parse.error custom
%locations
%parse-param {ScriptCompilation& c}

%code requires {
#include "script/compiler/compilation.h"
#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"

#include <array>
#include <memory>
#include <type_traits>

using namespace script;

/// An entry of the parser's value stack; each grammar symbol uses one of the fields.
struct GrammarValue {
    ScriptParseValue token;
    Constant constant;
    DataType type;
    Operand operand;
    int number = 0;
};

// Without this promise the stacks could not grow.
static_assert(std::is_trivially_copyable_v<GrammarValue>);
#define SCRIPT_YYSTYPE_IS_TRIVIAL 1
}

%code {
// An action's code belongs to the line of the last token it covers; the lexer may be lines ahead by then.
#define YYLLOC_DEFAULT(current, symbols, count) \
    ((current) = YYRHSLOC(symbols, count), c.emitter.set_line((current).last_line))

// With a custom report for syntax errors, only a full stack ends up here.
static void script_yyerror(const SCRIPT_YYLTYPE*, ScriptCompilation& c, const char*)
{
    c.host.report_error("parser stack overflow");
}
}

/* In the order of ScriptToken, which gives them the same codes. */
%token T_EXTERN T_CONST T_RETURN T_VARARG
%token <token> T_DOUBLE_CONST T_INT_CONST T_STRING_CONST T_CHAR_CONST T_IDENT
%token T_DOUBLE T_INT T_CHAR T_BYTE T_STRING T_VOID
%token T_EQ T_NE T_GE T_GT T_LE T_LT T_LOGICAL_OR T_LOGICAL_AND T_LSHIFT T_RSHIFT T_INC T_DEC
%token T_TYPEDEF T_STRUCT T_ENUM T_FOR T_WHILE T_DO T_SWITCH T_CASE T_DEFAULT T_MESSAGE T_THREAD
%token T_ADD_ASSIGN T_MUL_ASSIGN T_SUB_ASSIGN T_DIV_ASSIGN T_MOD_ASSIGN
%token T_OR_ASSIGN T_XOR_ASSIGN T_AND_ASSIGN T_LSHIFT_ASSIGN T_RSHIFT_ASSIGN
%token T_IF T_BREAK T_CONTINUE T_VARIABLES T_ENVVAR T_ON T_ELSE T_INIT T_STARTUP T_START T_STOP
%token T_INPUT T_OUTPUT T_SIGNAL T_PRAGMA_INTERNAL T_SIZEOF T_ELCOUNT
%token ';' '|' '^' '&' '+' '-' '*' '/' '%' '~' '!' '(' ')' ',' '[' ']' '{' '}' '=' ':' '.' '>' '<'

%type <token> ident unit
%type <constant> const_expr const_shift const_bw_or const_bw_and const_sum const_prod number
%type <type> datatype datatype_funparm simpletype basetype userdefined_type
%type <number> envvar_type dimension opt_next_dimension
%type <number> op_and_assignment sum_operator shift_operator prod_operator comparison_operator
%type <operand> expr cond_expr logical_or logical_and comparison shift_expr bitwise_or bitwise_xor bitwise_and
%type <operand> sum prod castedvalue unary value side_effect_value variable indexed_variable simple_variable lvalue

%%

start
    : script_body
    | T_PRAGMA_INTERNAL ';' internal_body
    ;

script_body
    : script_body function_definition_with_type
    | script_body hook
    | script_body output_hook
    | %empty
    ;

internal_body
    : internal_body definition
    | internal_body typedeclaration
    | internal_body code_or_block
    | internal_body const_definition
    | internal_body hook
    | %empty
    ;

/* ---- Constant expressions ---- */

const_expr
    : const_shift
    ;

const_shift
    : const_shift T_LSHIFT const_bw_or      { $$ = fold($1, T_LSHIFT, $3); }
    | const_shift T_RSHIFT const_bw_or      { $$ = fold($1, T_RSHIFT, $3); }
    | const_bw_or
    ;

const_bw_or
    : const_bw_or '|' const_bw_and          { $$ = fold($1, '|', $3); }
    | const_bw_or '^' const_bw_and          { $$ = fold($1, '^', $3); }
    | const_bw_and
    ;

const_bw_and
    : const_bw_and '&' const_sum            { $$ = fold($1, '&', $3); }
    | const_sum
    ;

const_sum
    : const_sum '+' const_prod              { $$ = fold($1, '+', $3); }
    | const_sum '-' const_prod              { $$ = fold($1, '-', $3); }
    | const_prod
    ;

const_prod
    : const_prod '*' number                 { $$ = fold($1, '*', $3); }
    | const_prod '/' number                 { $$ = fold($1, '/', $3); }
    | const_prod '%' number                 { $$ = fold($1, '%', $3); }
    | number
    ;

number
    : T_INT_CONST                           { $$ = Constant($1.number); }
    | T_DOUBLE_CONST                        { $$ = Constant($1.real); }
    | T_CHAR_CONST                          { $$ = Constant($1.number); }
    | '-' number                            { $$ = fold('-', $2); }
    | '~' number                            { $$ = fold('~', $2); }
    | '!' number                            { $$ = fold('!', $2); }
    | ident                                 { $$ = c.declarations.named_constant($1.text); }
    | '(' const_expr ')'                    { $$ = $2; }
    ;

/* ---- Hooks and signals ---- */

unit
    : ident
    | %empty                                { $$ = {}; }
    ;

opt_signal_attributes
    : '(' ident ')'                         { c.hooks.set_attributes(0, {}, $2.text, "event"); }
    | %empty                                { c.hooks.set_attributes(0, {}, "continuous", "event"); }
    ;

opt_hook_attributes
    : '(' T_INT_CONST unit ',' ident ',' ident ')'
                                            { c.hooks.set_attributes($2.number, $3.text, $5.text, $7.text); }
    | %empty                                { c.hooks.set_attributes(100, "ms", "continuous", "polling"); }
    ;

opt_hook_range
    : '[' const_expr ',' const_expr ']'     { c.host.set_range($2.to_double(), $4.to_double()); }
    | %empty                                { c.host.set_range(-10.0, 10.0); }
    ;

output_hook
    : T_OUTPUT opt_hook_range opt_hook_attributes T_STRING_CONST
                                            { c.hooks.begin_output("output", $4.text); }
      hook_block
    ;

hook
    : T_VARIABLES                           { c.hooks.begin_variables(); }
      '{' definitions '}'                   { c.hooks.end(); }
    | T_ENVVAR '{' envvar_definitions '}'
    | T_ON T_START                          { c.hooks.begin_on("start"); } hook_block
    | T_ON T_ENVVAR                         { c.hooks.begin_on("envvar"); } hook_block
    | T_ON T_MESSAGE                        { c.hooks.begin_on("message"); } hook_block
    | T_ON ident                            { c.hooks.begin_on($2.text); } hook_block
    | T_INIT                                { c.hooks.begin("init"); } hook_block
    | T_STARTUP                             { c.hooks.begin("startup"); } hook_block
    | T_STOP                                { c.hooks.begin("stop"); } hook_block
    | T_THREAD                              { c.hooks.begin("thread"); } hook_block
    | T_SIGNAL opt_hook_range opt_signal_attributes T_STRING_CONST ';'
                                            { c.hooks.declare_signal($4.text); }
    | T_INPUT opt_hook_range opt_hook_attributes T_STRING_CONST
                                            { c.hooks.begin_input($4.text); }
      hook_block
    | T_ON T_SIGNAL opt_hook_range opt_hook_attributes T_STRING_CONST
                                            { c.hooks.begin_output("on signal", $5.text); }
      hook_block
    ;

hook_block
    : block                                 { c.hooks.end(); }
    ;

envvar_definitions
    : envvar_definitions envvar_definition
    | %empty
    ;

envvar_definition
    : envvar_type ident opt_envvar_length ';'
                                            { c.declarations.define_envvar($1, $2.text, false); }
    | T_EXTERN envvar_type ident opt_envvar_length ';'
                                            { c.declarations.define_envvar($2, $3.text, true); }
    ;

opt_envvar_length
    : '[' const_expr ']'
    | %empty
    ;

envvar_type
    : T_DOUBLE                              { $$ = T_DOUBLE; }
    | T_INT                                 { $$ = T_INT; }
    | T_STRING                              { $$ = T_STRING; }
    ;

/* ---- Types and constants ---- */

definitions
    : definitions definition
    | definitions const_definition
    | definitions typedeclaration
    | %empty
    ;

typedeclaration
    : T_TYPEDEF T_STRUCT                    { c.declarations.begin_struct(); }
      '{' struct_body '}' ident ';'         { c.declarations.end_struct($ident.text); }
    | T_STRUCT ident                        { c.declarations.begin_struct(); }
      '{' struct_body '}' ';'               { c.declarations.end_struct($ident.text); }
    | T_ENUM ident                          { c.declarations.begin_enum(); }
      '{' enum_list '}' ';'
    ;

struct_body
    : struct_body struct_component
    | %empty
    ;

struct_component
    : simpletype ident ';'                  { c.declarations.add_member($1, $2.text, 0); }
    | simpletype ident '[' dimension ']' ';'
                                            { c.declarations.add_member($1, $2.text, $4); }
    ;

enum_list
    : enum_list_value
    | enum_list ',' enum_list_value
    ;

enum_list_value
    : ident                                 { c.declarations.define_enumerator($1.text); }
    | ident '=' const_expr                  { c.declarations.define_enumerator($1.text, $3); }
    ;

const_definition
    : T_CONST opt_const_type const_definition_list ';'
    ;

opt_const_type
    : T_DOUBLE
    | T_BYTE
    | T_INT
    | T_CHAR
    | %empty
    ;

const_definition_list
    : const_definition_item
    | const_definition_list ',' const_definition_item
    ;

const_definition_item
    : ident '=' const_expr                  { c.declarations.define_constant($1.text, $3); }
    ;

datatype
    : simpletype
    ;

simpletype
    : basetype
    | userdefined_type
    | T_MESSAGE ident                       { $$ = c.declarations.message_type($2.text); }
    ;

userdefined_type
    : ident                                 { $$ = c.declarations.struct_type($1.text); }
    | T_STRUCT ident                        { $$ = c.declarations.struct_type($2.text); }
    ;

basetype
    : T_DOUBLE                              { $$ = {ScriptType::Double}; }
    | T_INT                                 { $$ = {ScriptType::Int}; }
    | T_CHAR                                { $$ = {ScriptType::Char}; }
    | T_BYTE                                { $$ = {ScriptType::Byte}; }
    | T_STRING                              { $$ = {ScriptType::String}; }
    | T_ENUM ident                          { $$ = {ScriptType::Int}; }
    ;

/* ---- Variables ---- */

definition
    : datatype                              { c.declarations.set_type($1); }
      var_or_fun_definition
    | void_function_definition
    | T_STRUCT                              { c.declarations.begin_struct(); }
      '{' struct_body '}' ident             { c.declarations.end_anonymous_struct();
                                              c.declarations.define_variable($ident.text); }
      opt_array_initializer
    ;

var_or_fun_definition
    : function_definition
    | var_definition_list ';'
    ;

var_definition_list
    : var_definition
    | var_definition_list ',' var_definition
    ;

var_definition
    : ident                                 { c.declarations.define_variable($1.text); }
      opt_array_initializer_with_expr
    | ident '[' dimension ']' opt_next_dimension
                                            { c.declarations.define_variable($1.text, $3, $5); }
      opt_array_initializer
    | ident '[' ']' opt_next_dimension      { c.declarations.begin_unsized_array($1.text, $4); }
      array_initializer
    ;

dimension
    : const_expr                            { $$ = array_dimension($1); }
    ;

opt_next_dimension
    : '[' dimension ']'                     { $$ = $2; }
    | %empty                                { $$ = 0; }
    ;

opt_array_initializer
    : array_initializer
    | %empty
    ;

opt_array_initializer_with_expr
    : array_initializer
    | '=' expr                              { c.assignments.initialize(c.declarations.last_variable(), $2); }
    | %empty
    ;

array_initializer
    : '=' '{'                               { c.declarations.begin_initializer(); }
      array_initializer_list opt_comma '}'  { c.declarations.end_initializer(); }
    | '=' T_STRING_CONST                    { c.declarations.begin_initializer();
                                              c.declarations.initializer().set_text($2.text);
                                              c.declarations.end_initializer(); }
    ;

array_initializer_list
    : array_initializer_value
    | array_initializer_list ',' array_initializer_value
    ;

array_initializer_value
    : const_expr                            { c.declarations.initializer().add_value($1); }
    | ident '=' const_expr                  { c.declarations.initializer().select_member($1.text);
                                              c.declarations.initializer().add_value($3); }
    | T_STRING_CONST                        { c.declarations.initializer().add_text_row($1.text); }
    | ident '=' '{'                         { c.declarations.initializer().select_member($1.text);
                                              c.declarations.initializer().open_brace(); }
      array_initializer_list opt_comma '}'  { c.declarations.initializer().close_brace(); }
    | '{'                                   { c.declarations.initializer().open_brace(); }
      array_initializer_list opt_comma '}'  { c.declarations.initializer().close_brace(); }
    ;

opt_comma
    : ','
    | %empty
    ;

/* ---- Functions ---- */

function_definition_with_type
    : datatype                              { c.declarations.set_return_type($1); }
      function_definition
    | void_function_definition
    ;

void_function_definition
    : T_VOID                                { c.declarations.set_type({ScriptType::Void}); }
      function_definition
    ;

function_definition
    : ident '('                             { c.functions.begin_head($1.text, c.declarations.type().base); }
      funparam_decl ')'                     { c.functions.declare_function(); }
      fun_def
    ;

fun_def
    :                                       { c.functions.begin_body(c.hooks.in_variables()); }
      block                                 { c.functions.end_body(); }
    | ';'
    ;

funparam_decl
    : datatype_funparm ident                { c.functions.add_parameter($1, $2.text, false); }
      opt_funparam_decl
    | datatype_funparm ident '[' ']'        { c.functions.add_parameter($1, $2.text, true); }
      opt_funparam_decl
    | T_VARARG                              { c.functions.allow_variable_arguments(); }
    | %empty
    ;

opt_funparam_decl
    : ',' funparam_decl
    | %empty
    ;

datatype_funparm
    : simpletype
    | simpletype '&'                        { $$ = $1; $$.reference = true; }
    ;

/* ---- Statements ---- */

block
    : '{'                                   { c.scopes.enter_block(); }
      code '}'                              { c.scopes.leave_block(); }
    ;

code
    : code definition
    | code code_or_block
    | %empty
    ;

code_or_block
    : assignment ';'
    | statement
    | block
    | ';'
    ;

statement
    : T_IF '(' cond_expr ')'                { c.control.begin_if(); }
      code_or_block opt_else                { c.control.end_if(); }
    | T_WHILE                               { c.control.begin_loop(); }
      '(' cond_expr ')'                     { c.control.leave_loop_if_false(); }
      code_or_block                         { c.control.end_while(); }
    | T_DO                                  { c.control.begin_loop(); }
      code_or_block T_WHILE                 { c.control.place_continue_target(); }
      '(' cond_expr ')' ';'                 { c.control.end_do(); }
    | T_FOR '(' assignment ';'              { c.control.begin_loop(); }
      cond_expr ';'                         { c.control.begin_for_increment(); }
      assignment ')'                        { c.control.begin_for_body(); }
      code_or_block                         { c.control.end_for(); }
    | T_RETURN expr ';'                     { c.functions.return_value($2); }
    | T_RETURN ';'                          { c.functions.return_nothing(); }
    | T_BREAK ';'                           { c.control.emit_break(); }
    | T_CONTINUE ';'                        { c.control.emit_continue(); }
    | T_SWITCH '(' expr ')'                 { c.control.begin_switch($3); }
      '{' case_body '}'                     { c.control.end_switch(); }
    ;

opt_else
    : T_ELSE                                { c.control.begin_else(); }
      code_or_block
    | %empty
    ;

case_body
    : case_body case_label
    | case_label
    ;

case_label
    : T_CASE const_expr ':'                 { c.control.add_case($2.to_int()); } code
    | T_DEFAULT ':'                         { c.control.add_default(); } code
    ;

assignment
    : lvalue '=' expr                       { c.assignments.assign($1, $3); }
    | lvalue op_and_assignment expr         { c.assignments.assign_compound($1, $2, $3); }
    | side_effect_value                     { c.emitter.drop(1); }
    ;

op_and_assignment
    : T_ADD_ASSIGN                          { $$ = '+'; }
    | T_MUL_ASSIGN                          { $$ = '*'; }
    | T_SUB_ASSIGN                          { $$ = '-'; }
    | T_DIV_ASSIGN                          { $$ = '/'; }
    | T_MOD_ASSIGN                          { $$ = '%'; }
    | T_OR_ASSIGN                           { $$ = '|'; }
    | T_XOR_ASSIGN                          { $$ = '^'; }
    | T_AND_ASSIGN                          { $$ = '&'; }
    | T_LSHIFT_ASSIGN                       { $$ = T_LSHIFT; }
    | T_RSHIFT_ASSIGN                       { $$ = T_RSHIFT; }
    ;

/* ---- Expressions. Unlike in C, shifts bind looser than | ^ &, and comparisons looser still. ---- */

expr
    : logical_or
    ;

cond_expr
    : logical_or                            { $$ = c.operators.condition($1); }
    ;

logical_or
    : logical_or T_LOGICAL_OR logical_and   { $$ = c.operators.binary($1, T_LOGICAL_OR, $3); }
    | logical_and
    ;

logical_and
    : logical_and T_LOGICAL_AND comparison  { $$ = c.operators.binary($1, T_LOGICAL_AND, $3); }
    | comparison
    ;

comparison
    : comparison comparison_operator shift_expr
                                            { $$ = c.operators.binary($1, $2, $3); }
    | shift_expr
    ;

shift_expr
    : shift_expr shift_operator bitwise_or  { $$ = c.operators.binary($1, $2, $3); }
    | bitwise_or
    ;

bitwise_or
    : bitwise_or '|' bitwise_xor            { $$ = c.operators.binary($1, '|', $3); }
    | bitwise_xor
    ;

bitwise_xor
    : bitwise_xor '^' bitwise_and           { $$ = c.operators.binary($1, '^', $3); }
    | bitwise_and
    ;

bitwise_and
    : bitwise_and '&' sum                   { $$ = c.operators.binary($1, '&', $3); }
    | sum
    ;

sum
    : sum sum_operator prod                 { $$ = c.operators.sum($1, $2, $3); }
    | prod
    ;

prod
    : prod prod_operator castedvalue        { $$ = c.operators.binary($1, $2, $3); }
    | castedvalue
    ;

castedvalue
    : unary
    | '(' T_DOUBLE ')' unary                { $$ = c.operators.cast($4, ScriptType::Double); }
    | '(' T_INT ')' unary                   { $$ = c.operators.cast($4, ScriptType::Int); }
    ;

unary
    : '-' unary                             { $$ = c.operators.negate($2); }
    | '+' unary                             { $$ = $2; }
    | '!' unary                             { $$ = c.operators.logical_not($2); }
    | '~' unary                             { $$ = c.operators.complement($2); }
    | value
    ;

value
    : T_DOUBLE_CONST                        { $$ = c.operands.literal(Constant($1.real)); }
    | T_CHAR_CONST                          { $$ = c.operands.literal(Constant($1.number)); }
    | T_INT_CONST                           { $$ = c.operands.literal(Constant($1.number)); }
    | variable                              { $$ = c.memory.read($1); }
    | '(' expr ')'                          { $$ = $2; }
    | T_ELCOUNT '(' lvalue ')'              { $$ = c.operands.element_count($3); }
    | T_SIZEOF '(' ident ')'                { $$ = c.operands.size_of($3.text); }
    | T_SIZEOF '(' T_INT ')'                { $$ = c.operands.size_of(ScriptType::Int); }
    | T_SIZEOF '(' T_CHAR ')'               { $$ = c.operands.size_of(ScriptType::Char); }
    | T_SIZEOF '(' T_BYTE ')'               { $$ = c.operands.size_of(ScriptType::Byte); }
    | T_SIZEOF '(' T_DOUBLE ')'             { $$ = c.operands.size_of(ScriptType::Double); }
    | side_effect_value
    ;

side_effect_value
    : T_INC variable                        { $$ = c.memory.step($2, LoadMode::pre_increment); }
    | T_DEC variable                        { $$ = c.memory.step($2, LoadMode::pre_decrement); }
    | variable T_INC                        { $$ = c.memory.step($1, LoadMode::post_increment); }
    | variable T_DEC                        { $$ = c.memory.step($1, LoadMode::post_decrement); }
    | ident '('                             { c.calls.begin($1.text); }
      funparams ')'                         { $$ = c.calls.end(); }
    | T_OUTPUT '('                          { c.calls.begin("canSendMessage"); }
      funparams ')'                         { $$ = c.calls.end(); }
    ;

funparams
    : funparam_list
    | %empty
    ;

funparam_list
    : funparam_list ',' funparam
    | funparam
    ;

funparam
    : expr                                  { c.calls.add_value($1); }
    | '&' ident                             { c.calls.add_reference($2.text); }
    | T_STRING_CONST                        { c.calls.add_text($1.text); }
    ;

variable
    : simple_variable
    | indexed_variable
    | indexed_variable '[' expr ']'         { $$ = c.operands.add_index($1, $3); }
    ;

indexed_variable
    : simple_variable '['                   <operand>{ $$ = c.operands.begin_index($1); }[array]
      expr ']'                              { $$ = c.operands.add_index($array, $expr); }
    ;

simple_variable
    : ident                                 { $$ = c.operands.named($1.text); }
    | variable '.' ident                    { $$ = c.operands.member($1, $3.text); }
    | variable '.' T_BYTE '('               <operand>{ $$ = c.operands.begin_byte_index($1); }[data]
      expr ')'                              { $$ = c.operands.add_index($data, $expr); }
    ;

lvalue
    : variable
    ;

ident
    : T_IDENT
    ;

sum_operator
    : '+'                                   { $$ = '+'; }
    | '-'                                   { $$ = '-'; }
    ;

shift_operator
    : T_LSHIFT                              { $$ = T_LSHIFT; }
    | T_RSHIFT                              { $$ = T_RSHIFT; }
    ;

prod_operator
    : '*'                                   { $$ = '*'; }
    | '/'                                   { $$ = '/'; }
    | '%'                                   { $$ = '%'; }
    ;

comparison_operator
    : T_EQ                                  { $$ = T_EQ; }
    | T_NE                                  { $$ = T_NE; }
    | T_GE                                  { $$ = T_GE; }
    | T_GT                                  { $$ = T_GT; }
    | '>'                                   { $$ = T_GT; }
    | T_LE                                  { $$ = T_LE; }
    | T_LT                                  { $$ = T_LT; }
    | '<'                                   { $$ = T_LT; }
    ;

%%

static_assert(int{GRAMMAR_T_EXTERN} == T_EXTERN && int{GRAMMAR_T_ELCOUNT} == T_ELCOUNT);

/// "parse error", followed by the tokens that could have come when they are few.
static int yyreport_syntax_error(const yypcontext_t* context, ScriptCompilation& c)
{
    std::array<yysymbol_kind_t, 4> expected{};
    const int count = yypcontext_expected_tokens(context, expected.data(), static_cast<int>(expected.size()));
    std::string text = "parse error";
    for (int i = 0; i < count; ++i) {
        const char* name = expected[i] == YYSYMBOL_YYEOF ? "$" : yysymbol_name(expected[i]);
        text += joined(i == 0 ? ", expecting `" : " or `", name, "'");
    }
    c.host.report_error(text);
    return 0;
}

int run_grammar(ScriptCompilation& c)
{
    const std::unique_ptr<script_yypstate, decltype(&script_yypstate_delete)> parser(script_yypstate_new(),
                                                                                     script_yypstate_delete);
    if (!parser)
        throw std::bad_alloc();

    int status = YYPUSH_MORE;
    GrammarValue value;
    SCRIPT_YYLTYPE location{};
    while (status == YYPUSH_MORE) {
        const int token = c.lexer.next_token(value.token);
        if (token == T_ERROR)
            return ScriptCompiler::failed;
        location.last_line = c.lexer.token_line();
        status = script_yypush_parse(parser.get(), token, &value, &location, c);
    }
    return status;
}
