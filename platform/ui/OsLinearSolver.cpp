#include "OsLinearSolver.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace OsLinearSolverDetail {
constexpr double epsilon = 1.0e-8;
inline bool nearZero(double value) { return value < 0 ? -value < epsilon : value < epsilon; }

enum class Kind : uint8_t { Invalid, External, Slack, Error, Dummy };

struct Symbol {
    uint64_t id { 0 };
    Kind kind { Kind::Invalid };
    bool operator<(Symbol const& other) const { return id < other.id; }
    bool operator==(Symbol const& other) const { return id == other.id; }
    bool valid() const { return kind != Kind::Invalid; }
    bool pivotable() const { return kind == Kind::Slack || kind == Kind::Error; }
};

struct Row {
    std::map<Symbol, double> cells;
    double constant { 0 };

    void add(double value) { constant += value; }
    void insert(Symbol symbol, double coefficient)
    {
        auto [it, inserted] = cells.emplace(symbol, coefficient);
        if (!inserted) {
            it->second += coefficient;
            if (nearZero(it->second))
                cells.erase(it);
        } else if (nearZero(coefficient)) {
            cells.erase(it);
        }
    }
    void insert(Row const& other, double coefficient)
    {
        constant += other.constant * coefficient;
        for (auto const& [symbol, value] : other.cells)
            insert(symbol, value * coefficient);
    }
    void remove(Symbol symbol) { cells.erase(symbol); }
    void negate()
    {
        constant = -constant;
        for (auto& cell : cells)
            cell.second = -cell.second;
    }
    // Rewrites "0 = … + a·s + …" as "s = …".
    void solveFor(Symbol symbol)
    {
        auto it = cells.find(symbol);
        double coefficient = -1.0 / it->second;
        cells.erase(it);
        constant *= coefficient;
        for (auto& cell : cells)
            cell.second *= coefficient;
    }
    void solveFor(Symbol lhs, Symbol rhs)
    {
        insert(lhs, -1.0);
        solveFor(rhs);
    }
    double coefficientFor(Symbol symbol) const
    {
        auto it = cells.find(symbol);
        return it == cells.end() ? 0.0 : it->second;
    }
    void substitute(Symbol symbol, Row const& row)
    {
        auto it = cells.find(symbol);
        if (it == cells.end())
            return;
        double coefficient = it->second;
        cells.erase(it);
        insert(row, coefficient);
    }
};

struct Constraint {
    Symbol marker;
    Symbol other;
    double strength { 0 };
    // The marker's coefficient in the row as first built (after the sign
    // flip that makes its constant non-negative), and that flip.
    double markerCoefficient { 1 };
    bool negated { false };
    double constant { 0 };
};
} // namespace OsLinearSolverDetail

using namespace OsLinearSolverDetail;

struct OsLinearSolver::Impl {
    std::map<Symbol, Row> rows;
    std::map<ConstraintID, Constraint> constraints;
    std::map<Variable, Symbol> variables;
    Row objective;
    std::unique_ptr<Row> artificial;
    std::vector<Symbol> infeasible;
    uint64_t nextSymbol { 1 };
    ConstraintID nextConstraint { 1 };

    Symbol make(Kind kind) { return Symbol { nextSymbol++, kind }; }

    std::unique_ptr<Row> createRow(Expression const& expression, Relation relation, double strength, Constraint& tag)
    {
        auto row = std::make_unique<Row>();
        row->constant = expression.constant;
        for (auto const& [variable, coefficient] : expression.terms) {
            if (nearZero(coefficient))
                continue;
            Symbol symbol = variables.at(variable);
            auto basic = rows.find(symbol);
            if (basic != rows.end())
                row->insert(basic->second, coefficient);
            else
                row->insert(symbol, coefficient);
        }
        bool isRequired = strength >= required;
        if (relation != Relation::Equal) {
            double coefficient = relation == Relation::LessThanOrEqual ? 1.0 : -1.0;
            Symbol slack = make(Kind::Slack);
            tag.marker = slack;
            tag.markerCoefficient = coefficient;
            row->insert(slack, coefficient);
            if (!isRequired) {
                Symbol error = make(Kind::Error);
                tag.other = error;
                row->insert(error, -coefficient);
                objective.insert(error, strength);
            }
        } else if (isRequired) {
            Symbol dummy = make(Kind::Dummy);
            tag.marker = dummy;
            tag.markerCoefficient = 1.0;
            row->insert(dummy, 1.0);
        } else {
            Symbol plus = make(Kind::Error);
            Symbol minus = make(Kind::Error);
            tag.marker = plus;
            tag.markerCoefficient = -1.0;
            tag.other = minus;
            row->insert(plus, -1.0);
            row->insert(minus, 1.0);
            objective.insert(plus, strength);
            objective.insert(minus, strength);
        }
        if (row->constant < 0.0) {
            row->negate();
            tag.negated = true;
            tag.markerCoefficient = -tag.markerCoefficient;
        }
        return row;
    }

    static Symbol chooseSubject(Row const& row, Constraint const& tag)
    {
        for (auto const& cell : row.cells)
            if (cell.first.kind == Kind::External)
                return cell.first;
        if (tag.marker.pivotable() && row.coefficientFor(tag.marker) < 0.0)
            return tag.marker;
        if (tag.other.pivotable() && row.coefficientFor(tag.other) < 0.0)
            return tag.other;
        return Symbol {};
    }

    static bool allDummies(Row const& row)
    {
        for (auto const& cell : row.cells)
            if (cell.first.kind != Kind::Dummy)
                return false;
        return true;
    }

    void substitute(Symbol symbol, Row const& row)
    {
        for (auto& [basic, r] : rows) {
            r.substitute(symbol, row);
            if (basic.kind != Kind::External && r.constant < 0.0)
                infeasible.push_back(basic);
        }
        objective.substitute(symbol, row);
        if (artificial)
            artificial->substitute(symbol, row);
    }

    static Symbol enteringSymbol(Row const& objective)
    {
        for (auto const& cell : objective.cells)
            if (cell.first.kind != Kind::Dummy && cell.second < 0.0)
                return cell.first;
        return Symbol {};
    }

    std::map<Symbol, Row>::iterator leavingRow(Symbol entering)
    {
        double ratio = std::numeric_limits<double>::max();
        auto found = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (it->first.kind == Kind::External)
                continue;
            double coefficient = it->second.coefficientFor(entering);
            if (coefficient < 0.0) {
                double r = -it->second.constant / coefficient;
                if (r < ratio) {
                    ratio = r;
                    found = it;
                }
            }
        }
        return found;
    }

    bool optimize(Row const& target)
    {
        for (;;) {
            Symbol entering = enteringSymbol(target);
            if (!entering.valid())
                return true;
            auto it = leavingRow(entering);
            if (it == rows.end())
                return false; // unbounded: cannot happen with our objectives
            Symbol leaving = it->first;
            Row row = std::move(it->second);
            rows.erase(it);
            row.solveFor(leaving, entering);
            substitute(entering, row);
            rows[entering] = std::move(row);
        }
    }

    bool dualOptimize()
    {
        while (!infeasible.empty()) {
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            auto it = rows.find(leaving);
            if (it == rows.end() || nearZero(it->second.constant) || it->second.constant >= 0.0)
                continue;
            Symbol entering;
            double ratio = std::numeric_limits<double>::max();
            for (auto const& [symbol, coefficient] : it->second.cells) {
                if (coefficient > 0.0 && symbol.kind != Kind::Dummy) {
                    double r = objective.coefficientFor(symbol) / coefficient;
                    if (r < ratio) {
                        ratio = r;
                        entering = symbol;
                    }
                }
            }
            if (!entering.valid()) {
                infeasible.clear();
                return false;
            }
            Row row = std::move(it->second);
            rows.erase(it);
            row.solveFor(leaving, entering);
            substitute(entering, row);
            rows[entering] = std::move(row);
        }
        return true;
    }

    bool addWithArtificialVariable(Row const& row)
    {
        Symbol art = make(Kind::Slack);
        rows[art] = row;
        artificial = std::make_unique<Row>(row);
        optimize(*artificial);
        bool success = nearZero(artificial->constant);
        artificial.reset();
        auto it = rows.find(art);
        if (it != rows.end()) {
            Row basic = std::move(it->second);
            rows.erase(it);
            if (basic.cells.empty())
                return success;
            Symbol entering;
            for (auto const& cell : basic.cells) {
                if (cell.first.pivotable()) {
                    entering = cell.first;
                    break;
                }
            }
            if (!entering.valid())
                return false;
            basic.solveFor(art, entering);
            substitute(entering, basic);
            rows[entering] = std::move(basic);
        }
        for (auto& entry : rows)
            entry.second.remove(art);
        objective.remove(art);
        return success;
    }

    void shiftMarker(Symbol marker, double shift)
    {
        auto basic = rows.find(marker);
        if (basic != rows.end()) {
            basic->second.constant -= shift;
            if (basic->second.constant < 0.0)
                infeasible.push_back(basic->first);
            return;
        }
        for (auto& [symbol, row] : rows) {
            double coefficient = row.coefficientFor(marker);
            if (coefficient == 0.0)
                continue;
            row.constant += coefficient * shift;
            if (symbol.kind != Kind::External && row.constant < 0.0)
                infeasible.push_back(symbol);
        }
    }

    void removeErrorEffects(Symbol error, double strength)
    {
        auto it = rows.find(error);
        if (it != rows.end())
            objective.insert(it->second, -strength);
        else
            objective.insert(error, -strength);
    }

    std::map<Symbol, Row>::iterator markerLeavingRow(Symbol marker)
    {
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        auto first = rows.end(), second = rows.end(), third = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            double c = it->second.coefficientFor(marker);
            if (c == 0.0)
                continue;
            if (it->first.kind == Kind::External) {
                third = it;
            } else if (c < 0.0) {
                double r = -it->second.constant / c;
                if (r < r1) {
                    r1 = r;
                    first = it;
                }
            } else {
                double r = it->second.constant / c;
                if (r < r2) {
                    r2 = r;
                    second = it;
                }
            }
        }
        if (first != rows.end())
            return first;
        if (second != rows.end())
            return second;
        return third;
    }

    void remove(Constraint const& tag)
    {
        if (tag.marker.kind == Kind::Error)
            removeErrorEffects(tag.marker, tag.strength);
        if (tag.other.kind == Kind::Error)
            removeErrorEffects(tag.other, tag.strength);
        auto it = rows.find(tag.marker);
        if (it != rows.end()) {
            rows.erase(it);
        } else {
            auto leaving = markerLeavingRow(tag.marker);
            if (leaving != rows.end()) {
                Symbol symbol = leaving->first;
                Row row = std::move(leaving->second);
                rows.erase(leaving);
                row.solveFor(symbol, tag.marker);
                substitute(tag.marker, row);
            }
        }
        optimize(objective);
    }
};

OsLinearSolver::OsLinearSolver()
    : m_impl(std::make_unique<Impl>())
{
}

OsLinearSolver::~OsLinearSolver() = default;

OsLinearSolver::Variable OsLinearSolver::newVariable()
{
    Symbol symbol = m_impl->make(Kind::External);
    m_impl->variables[symbol.id] = symbol;
    return symbol.id;
}

std::optional<OsLinearSolver::ConstraintID> OsLinearSolver::addConstraint(Expression const& expression, Relation relation, double strength)
{
    auto& impl = *m_impl;
    Constraint tag;
    tag.strength = std::min(strength, required);
    tag.constant = expression.constant;
    auto row = impl.createRow(expression, relation, tag.strength, tag);
    Symbol subject = Impl::chooseSubject(*row, tag);
    if (!subject.valid() && Impl::allDummies(*row)) {
        if (!nearZero(row->constant))
            return std::nullopt; // a required equality between constants that differ
        subject = tag.marker;
    }
    if (!subject.valid()) {
        if (!impl.addWithArtificialVariable(*row)) {
            // Undo: the artificial phase left the rows consistent; take the
            // marker back out like a removal.
            impl.remove(tag);
            return std::nullopt;
        }
    } else {
        row->solveFor(subject);
        impl.substitute(subject, *row);
        impl.rows[subject] = std::move(*row);
    }
    ConstraintID id = impl.nextConstraint++;
    impl.constraints[id] = tag;
    impl.optimize(impl.objective);
    return id;
}

void OsLinearSolver::removeConstraint(ConstraintID id)
{
    auto it = m_impl->constraints.find(id);
    if (it == m_impl->constraints.end())
        return;
    Constraint tag = it->second;
    m_impl->constraints.erase(it);
    m_impl->remove(tag);
}

bool OsLinearSolver::hasConstraint(ConstraintID id) const
{
    return m_impl->constraints.count(id);
}

double OsLinearSolver::constantOf(ConstraintID id) const
{
    auto it = m_impl->constraints.find(id);
    return it == m_impl->constraints.end() ? 0 : it->second.constant;
}

bool OsLinearSolver::setConstant(ConstraintID id, double constant)
{
    auto& impl = *m_impl;
    auto it = impl.constraints.find(id);
    if (it == impl.constraints.end())
        return false;
    Constraint& tag = it->second;
    double delta = constant - tag.constant;
    if (delta == 0)
        return true;
    // The marker appears only in this constraint's original row, so a new
    // constant is the old system with the marker shifted by Δ/k (k its
    // coefficient there): shift it wherever it stands in the tableau.
    double rowDelta = tag.negated ? -delta : delta;
    double shift = rowDelta / tag.markerCoefficient;
    impl.shiftMarker(tag.marker, shift);
    if (impl.dualOptimize()) {
        tag.constant = constant;
        return true;
    }
    // A required constraint cannot follow. The pivots kept the tableau an
    // equivalent form of the system, which held before the change: shift
    // back and let the dual phase restore a feasible solution.
    impl.shiftMarker(tag.marker, -shift);
    impl.dualOptimize();
    return false;
}

double OsLinearSolver::valueOf(Variable variable) const
{
    auto symbol = m_impl->variables.find(variable);
    if (symbol == m_impl->variables.end())
        return 0;
    auto row = m_impl->rows.find(symbol->second);
    return row == m_impl->rows.end() ? 0.0 : row->second.constant;
}

size_t OsLinearSolver::constraintCount() const
{
    return m_impl->constraints.size();
}

size_t OsLinearSolver::rowCount() const
{
    return m_impl->rows.size();
}
