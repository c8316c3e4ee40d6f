#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An incremental solver of linear equalities and inequalities with
// priorities (the Cassowary method: a simplex tableau kept optimal as
// constraints come and go, with a dual phase for changed constants).
// Required constraints must hold; the others are met as far as they can be,
// higher strengths first.
class OsLinearSolver {
public:
    using Variable = uint64_t;
    using ConstraintID = uint64_t;
    enum class Relation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
    static constexpr double required = 1001001000.0;

    // A linear expression: the sum of coefficient × variable, plus a constant.
    struct Expression {
        std::vector<std::pair<Variable, double>> terms;
        double constant { 0 };
        Expression& add(Variable v, double coefficient)
        {
            terms.emplace_back(v, coefficient);
            return *this;
        }
    };

    OsLinearSolver();
    ~OsLinearSolver();
    OsLinearSolver(OsLinearSolver const&) = delete;
    OsLinearSolver& operator=(OsLinearSolver const&) = delete;

    Variable newVariable();
    // Adds "expression relation 0" with a strength (required or less).
    // Fails (empty) when a required constraint contradicts the others; the
    // system is then as before.
    std::optional<ConstraintID> addConstraint(Expression const&, Relation, double strength);
    void removeConstraint(ConstraintID);
    bool hasConstraint(ConstraintID id) const;
    // Changes the constant of a constraint's expression, re-solving from the
    // current solution. False when a required constraint can no longer hold
    // (the constraint is then left as it was).
    bool setConstant(ConstraintID, double constant);
    double constantOf(ConstraintID) const;

    double valueOf(Variable) const;
    size_t constraintCount() const;
    size_t rowCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
