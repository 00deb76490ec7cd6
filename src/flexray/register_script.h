#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

class FrParameterList;
class PhCluster;
class PhController;
class PhPropertyList;

/// Where one side, the cluster's or the controller's, takes its settings from: a description, the driver's own
/// list, or nowhere.
class FrParameterSource {
public:
    FrParameterSource() = default;
    explicit FrParameterSource(const PhPropertyList* properties);
    explicit FrParameterSource(const FrParameterList& parameters);

    /// The value of that name, if the source has one.
    std::optional<double> find(std::string_view name) const;

private:
    std::function<std::optional<double>(std::string_view)> find_;
};

/// The register programming text that sets up the card's communication controller. A parameter takes the
/// controller's value if it has one, else the cluster's, else 0.
QString fr_register_script(const FrParameterSource& cluster, const FrParameterSource& controller);
QString fr_register_script(const PhCluster* cluster, const PhController* controller);
