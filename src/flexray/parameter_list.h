#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class PnxConfigGroup;

/// A named controller setting of the driver, which the settings dialog edits and the configuration stores.
struct FrParameter {
    enum class Kind { integer, boolean, real };

    QString name;
    Kind kind = Kind::integer;
    int int_value = 0;
    bool bool_value = false;
    double double_value = 0;

    /// The value as the register script takes it: a boolean is 0 or 1, a double is truncated.
    double number() const;

    bool operator==(const FrParameter&) const = default;
};

/// An ordered list of parameters that stores itself in a configuration group, one key each.
class FrParameterList {
public:
    void add(FrParameter parameter) { parameters_.push_back(std::move(parameter)); }
    const FrParameter* find(std::string_view name) const;
    FrParameter* find(std::string_view name);

    const std::vector<FrParameter>& parameters() const { return parameters_; }
    std::vector<FrParameter>& parameters() { return parameters_; }

    void write_configuration(PnxConfigGroup& group) const;
    /// A parameter whose key is missing keeps its value.
    void read_configuration(const PnxConfigGroup& group);

    bool operator==(const FrParameterList&) const = default;

private:
    std::vector<FrParameter> parameters_;
};

/// The defaults of the cluster's and the controller's settings.
FrParameterList default_cluster_parameters();
FrParameterList default_controller_parameters();
