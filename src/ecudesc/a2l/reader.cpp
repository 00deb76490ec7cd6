/*
 * Turns the bytes of a description file into a project layer of the workspace. `parse` loads the
 * file, puts an `Input` over its bytes and hands that to `parse_file`, which goes down through the
 * project to its modules and its header. A syntax error comes up through these functions as an
 * exception and becomes a return code only in `parse`.
 */
#include "ecudesc/a2l/reader.h"

#include "ecudesc/a2l/blocks.h"
#include "ecudesc/model/workspace.h"

namespace a2l {

namespace {

void parse_header(Input& in)
{
    static constexpr Ignored ignored[] = {{"VERSION"_kw, 1}, {"PROJECT_NO"_kw, 1}};
    in.expect_string();
    in.ignore_rest("HEADER"_kw, ignored);
}

void parse_project(Input& in, PhWorkspace& workspace)
{
    const auto project = ph_new<PhLayer>();
    project->set_name(in.expect_identifier_or_string("Identifier expected"));
    project->set_long_name(in.expect_identifier_or_string("String expected"));
    project->layer_type = PhLayerType::project;
    // Appended before its blocks are read, so a syntax error further on leaves the project in the
    // workspace with what it holds by then.
    workspace.layers.append(project);

    while (const int item = in.next_item("PROJECT"_kw)) {
        switch (item) {
        case block("MODULE"_kw): parse_module(in, *project); break;
        case block("HEADER"_kw): parse_header(in); break;
        default: in.unexpected_token();
        }
    }
}

void parse_file(Input& in, PhWorkspace& workspace)
{
    // The workspace may hold layers from before, so a PROJECT shows only as a growth of the count,
    // from 2 to 3 for example.
    const int former_layer_count = workspace.layers.count();
    while (!in.accept(T_EOF)) {
        switch (in.next_item()) {
        case "ASAP2_VERSION"_kw: in.skip(2); break;
        case block("PROJECT"_kw): parse_project(in, workspace); break;
        default: in.unexpected_token();
        }
    }
    if (workspace.layers.count() == former_layer_count)
        in.warning("No PROJECT found");
}

} // namespace

} // namespace a2l

int Asap2Reader::parse(PhWorkspace& workspace)
{
    std::optional<QByteArray> bytes = ph_read_file(file_name());
    if (!bytes)
        return file_name().empty() ? read_failed : cannot_open;

    a2l::Input in(*this, std::move(*bytes));
    try {
        a2l::parse_file(in, workspace);
        return read_ok;
    } catch (const A2lSyntaxError&) {
        return read_failed;
    }
}
