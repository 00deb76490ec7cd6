/*
 * Builds descriptions in memory with placeholders for their references and checks what
 * PhWorkspace::resolve() makes of them. A placeholder carries a name or an id; resolving looks for
 * it in the element's own layer, then in the layers above, and replaces it or logs a warning. The
 * fixture supplies a project layer with one module below it and records the log. The last tests
 * turn to ownership: clear() must free elements that refer to each other in circles, yet leave
 * whole what is still held from outside.
 */
#include "support/descriptions.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Name and id differ on purpose, so that a look-up by the wrong one of the two cannot succeed by
// chance. The list owns the element, and the returned reference is good while it stays there.
template <class Element>
Element& add(PhList<Element>& list, const std::string& name)
{
    Element& element = list.append_new();
    element.set_name(name);
    element.set_id("id:" + name);
    return element;
}

class Resolution : public testing::Test {
protected:
    Resolution()
    {
        workspace.log_listener = &log;
        project->add_child(ph_new<PhLayer>());
        module = project->children().first_element();
    }

    // Declared before the workspace, which keeps a pointer to it, so the log is destroyed after
    // it.
    test_support::RecordingLog log;
    PhWorkspace workspace;
    // This initializer uses the workspace, so it must stay below it in the class.
    PhLayer* project = &add(workspace.layers, "project");
    PhLayer* module;
};

} // namespace

TEST_F(Resolution, BindsToTheNearestLayerAndCompletesUnits)
{
    // "K" exists in both layers and the module's own must win, while the table and the record
    // layout exist in the project alone and are found one layer up.
    add(project->units, "K");
    PhUnit& kelvin = add(module->units, "K");
    PhConversion& table = add(project->conversions, "table");
    PhConversion& conversion = add(module->conversions, "temperature");
    conversion.unit = ph_placeholder_by_name<PhUnit>("K");
    conversion.table = ph_placeholder_by_name<PhConversion>("table");
    PhRecordLayout& layout = add(project->record_layouts, "word");

    PhEntity& entity = add(module->entities, "oil");
    entity.coding = ph_new<PhCoding>();
    entity.coding->conversion = ph_placeholder_by_name<PhConversion>("temperature");
    entity.record_layout = ph_placeholder_by_name<PhRecordLayout>("word");
    PhCoding& with_unit = add(module->codings, "celsius");
    // A coding that has a unit keeps it; one without, like the entity's, takes the unit of its
    // conversion.
    with_unit.unit = ph_new<PhUnit>();
    with_unit.conversion = ph_placeholder_by_id<PhConversion>("id:temperature");

    workspace.resolve();
    EXPECT_THAT(log.all, IsEmpty());
    EXPECT_EQ(entity.coding->conversion, &conversion);
    EXPECT_EQ(entity.coding->unit, &kelvin);
    EXPECT_EQ(entity.record_layout, &layout);
    EXPECT_EQ(conversion.table, &table);
    EXPECT_EQ(with_unit.conversion, &conversion);
    EXPECT_NE(with_unit.unit, &kelvin);
}

TEST_F(Resolution, BindsMembersOfFramesAndServices)
{
    PhSignal& signal = add(project->signal_list, "speed");
    // The member below names this instance, but ends up bound to the signal behind it.
    add(project->isignals, "speed_instance").signal = &signal;
    PhStructure& pdu = add(project->structures, "pdu");
    PhDatatype& datatype = add(project->datatypes, "point");

    PhFrame& frame = add(project->frames, "frame");
    frame.structure = ph_new<PhStructure>();
    PhParameter& member = frame.structure->parameters.append_new();
    member.signal = ph_placeholder_by_id<PhSignal>("id:speed_instance");
    // The variable shares the new parameter with the alternative, so setting its structure also
    // changes the frame.
    const auto alternative = frame.structure->alternatives.append_new().parameter = ph_new<PhParameter>();
    alternative->structure = ph_placeholder_by_id<PhStructure>("id:pdu");
    PhFrameTriggering& triggering = project->channels.append_new().frame_triggerings.append_new();
    triggering.frame = ph_placeholder_by_id<PhFrame>("id:frame");
    PhServiceMethod& method = project->service_interfaces.append_new().methods.append_new();
    method.input_parameters = ph_new<PhStructure>();
    PhParameter& argument = method.input_parameters->parameters.append_new();
    argument.datatype = ph_placeholder_by_id<PhDatatype>("id:point");

    workspace.resolve();
    EXPECT_THAT(log.all, IsEmpty());
    EXPECT_EQ(member.signal, &signal);
    EXPECT_EQ(alternative->structure, &pdu);
    EXPECT_EQ(triggering.frame, &frame);
    EXPECT_EQ(argument.datatype, &datatype);
}

TEST_F(Resolution, ReportsEachMissOnceChildrenFirst)
{
    project->channels.append_new().frame_triggerings.append_new().frame = ph_placeholder_by_id<PhFrame>("F");
    PhParameter& member = add(project->structures, "pdu").parameters.append_new();
    member.signal = ph_placeholder_by_id<PhSignal>("S");
    // This placeholder has an id and a name, and the log shows one line for each. The name doubles
    // as a check that it is not used as a format.
    member.signal->set_name("%s%n");
    // The datatype message prints the name, which a placeholder made by id does not have, hence
    // the empty quotes.
    member.datatype = ph_placeholder_by_id<PhDatatype>("D");
    // The search goes upwards and not down, so a unit of the module does not help a conversion of
    // the project.
    add(project->conversions, "conversion").unit = ph_placeholder_by_name<PhUnit>("only below");
    add(module->units, "only below");

    // Its id would match the project's conversion, but a placeholder made by name is looked up by
    // name. Two codings share it, and the miss is logged once.
    const auto misspelt = ph_placeholder_by_name<PhConversion>("conversoin");
    misspelt->set_id("id:conversion");
    add(module->codings, "first").conversion = misspelt;
    add(module->codings, "second").conversion = misspelt;
    PhEntity& entity = add(module->entities, "entity");
    entity.coding = ph_placeholder_by_name<PhCoding>("T");
    entity.record_layout = ph_placeholder_by_name<PhRecordLayout>("R");

    workspace.resolve();
    // A second run must add no lines: misses that were reported are not reported again.
    workspace.resolve();
    EXPECT_THAT(log.warnings, ElementsAre("Type 'T' unresolved.", "RecordLayout 'R' unresolved.",
                                          "Conversion 'conversoin' unresolved.", "Parameter, Id='S' unresolved.",
                                          "Parameter, Name='%s%n' unresolved.", "Datatype '' unresolved.",
                                          "Unit 'only below' unresolved.", "Frame, Id='F' unresolved."));
    // What was not found stays a placeholder and not null, so users of the model have to ask
    // is_unresolved().
    EXPECT_TRUE(entity.coding->is_unresolved());
}

TEST_F(Resolution, CirclesOfAnyLengthAreResolvedAndFreed)
{
    // Elements of all the circles hold this unit. If its count is back to 1 after clear(), the
    // test's own reference is the last and none of those holders has leaked.
    const auto witness = ph_new<PhUnit>();
    // Length 1 is an element that refers to itself. With 100,000, a resolver or destructor that
    // recursed once per link could exhaust the stack.
    for (const int length : {1, 100'000}) {
        PhLayer& layer = workspace.layers.append_new();
        for (int index = 0; index < length; ++index) {
            const std::string name = std::to_string(index);
            // The remainder closes the circle: for length 100,000 the element 99999 refers to 0.
            const std::string next = std::to_string((index + 1) % length);
            PhConversion& conversion = add(layer.conversions, name);
            // Three kinds of circle are built side by side: conversions through their tables,
            // datatypes through their members and structures through their parameters.
            conversion.table = ph_placeholder_by_name<PhConversion>(next);
            conversion.unit = witness;

            PhDatatype& datatype = add(layer.datatypes, name);
            datatype.members = ph_new<PhStructure>();
            datatype.members->parameters.append_new().datatype = ph_placeholder_by_id<PhDatatype>("id:" + next);
            datatype.coding = ph_new<PhCoding>();
            datatype.coding->unit = witness;

            PhParameter& payload = add(layer.structures, name).parameters.append_new();
            payload.structure = ph_placeholder_by_name<PhStructure>(next);
            payload.coding = datatype.coding;
        }
    }
    workspace.resolve();
    EXPECT_THAT(log.all, IsEmpty());
    const PhLayer& longest = *workspace.layers.last_element();
    EXPECT_EQ(longest.conversions.last_element()->table, longest.conversions.first_element());

    // Counted references alone cannot free a circle, since its elements keep each other alive, so
    // clear() has to break the links.
    workspace.clear();
    EXPECT_EQ(witness->ref_count(), 1);
}

TEST_F(Resolution, AnElementHeldElsewhereOutlivesTheWorkspaceWhole)
{
    // Held from outside the workspace. While clearing breaks circles, it must not cut this element
    // off from its table, although the table was also used by a conversion that goes away.
    const PhRef conversion = &add(module->conversions, "conversion");
    conversion->table = &add(module->conversions, "table");
    add(module->conversions, "other").table = conversion->table;

    workspace.clear();
    ASSERT_TRUE(conversion->table);
    EXPECT_EQ(conversion->table->name(), "table");
}

TEST_F(Resolution, LayersAreFoundDepthFirst)
{
    // The module lies below the first top layer and is therefore met before the second top layer
    // of the same name.
    module->set_name("twice");
    add(workspace.layers, "twice");
    EXPECT_EQ(workspace.find_layer_by_name("twice"), module);
    // set_name() gave the module no id, so this id belongs to the top layer alone. An empty id
    // finds nothing, even though the module has none.
    EXPECT_EQ(workspace.find_layer_by_id("id:twice"), workspace.layers.last_element());
    EXPECT_EQ(workspace.find_layer_by_id(""), nullptr);
}
