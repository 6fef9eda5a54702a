"""Fits with planted gross errors, checked against numpy's own least squares.

Each case is a set of control points made by a known similarity with a
little noise, and one or two gross errors planted in the targets (in the
middle of the points, at their edge, two at once). The program's JSON report
(`arkusz fit --json`) is compared with numpy: the parameters' standard
errors (of both models), the redundancy, each point's leverage and standardized residual,
the suspects, the exit status 4 with no transformation written, the steps of
--search-gross-errors (numpy repeats the search itself) and the residuals of
excluded points against the fit without them. Degenerate fits (a source X
with an extra digit, a 1e308) are refused with status 2, naming the point.

    python3 gross_errors.py ARKUSZ

numpy solves the full model (shift included) on coordinates reduced by
round constants, not by the centroids that arkusz uses.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

ORIGIN = np.array([5960000.0, 3510000.0])
TARGET_ORIGIN = np.array([5900000.0, 6440000.0])
THRESHOLD = 3.0  # the standardized residual of the search and the default suspect rule


def make_points(count, seed, errors):
    """count points over 4 km, a similarity of -41.7 ppm and -0.8 grad, 1 cm
    of noise; errors maps an index to (dX, dY) added to its target."""
    random = np.random.default_rng(seed)
    source = ORIGIN + random.uniform(0, 4000, size=(count, 2))
    scale, rotation = 1 - 41.7e-6, -0.8 * math.pi / 200
    a, b = scale * math.cos(rotation), scale * math.sin(rotation)
    matrix = np.array([[a, -b], [b, a]])
    target = TARGET_ORIGIN + (source - ORIGIN) @ matrix.T + random.normal(0, 0.01, (count, 2))
    for index, shift in errors.items():
        target[index] += shift
    return np.round(source, 3), np.round(target, 3)


def edge_index(source):
    """The point farthest from the centroid."""
    return int(np.argmax(np.sum((source - source.mean(axis=0)) ** 2, axis=1)))


def middle_index(source):
    """The point nearest the centroid."""
    return int(np.argmin(np.sum((source - source.mean(axis=0)) ** 2, axis=1)))


def lsq(source, target):
    """Helmert by numpy: parameters, residuals, m0, leverages, standard errors."""
    s = source - ORIGIN
    t = target - TARGET_ORIGIN
    n = len(s)
    design = np.zeros((2 * n, 4))
    design[0::2] = np.column_stack([s[:, 0], -s[:, 1], np.ones(n), np.zeros(n)])
    design[1::2] = np.column_stack([s[:, 1], s[:, 0], np.zeros(n), np.ones(n)])
    solution = np.linalg.lstsq(design, t.reshape(-1), rcond=None)[0]
    residuals = (t.reshape(-1) - design @ solution).reshape(n, 2)
    redundancy = 2 * n - 4
    m0 = math.sqrt(float(np.sum(residuals ** 2)) / redundancy)
    inverse = np.linalg.inv(design.T @ design)
    hat = design @ inverse @ design.T
    leverage = np.diag(hat)[0::2]
    standardized = np.hypot(residuals[:, 0], residuals[:, 1]) / (m0 * np.sqrt(1 - leverage))
    # The shift of the unreduced form: X = tx + a x - b y with tx = tX + X0
    # - (a x0 - b y0); its variance from the covariance m0² (AᵀA)⁻¹.
    gradient_x = np.array([-ORIGIN[0], ORIGIN[1], 1, 0])
    gradient_y = np.array([-ORIGIN[1], -ORIGIN[0], 0, 1])
    covariance = m0 ** 2 * inverse
    a, b = solution[0], solution[1]
    scale = math.hypot(a, b)
    # Scale and rotation from a, b: gradients of √(a²+b²) and atan2(b, a).
    g_scale = np.array([a / scale, b / scale, 0, 0])
    g_rotation = np.array([-b / scale ** 2, a / scale ** 2, 0, 0])
    errors = {
        "a": math.sqrt(covariance[0, 0]),
        "b": math.sqrt(covariance[1, 1]),
        "shift_x": math.sqrt(gradient_x @ covariance @ gradient_x),
        "shift_y": math.sqrt(gradient_y @ covariance @ gradient_y),
        "scale_ppm": math.sqrt(g_scale @ covariance @ g_scale) * 1e6,
        "rotation_grad": math.sqrt(g_rotation @ covariance @ g_rotation) * 200 / math.pi,
    }

    def transform(points):
        p = points - ORIGIN
        return TARGET_ORIGIN + np.column_stack([
            solution[2] + a * p[:, 0] - b * p[:, 1], solution[3] + b * p[:, 0] + a * p[:, 1]])

    return {"m0": m0, "redundancy": redundancy, "residuals": residuals, "leverage": leverage,
            "standardized": standardized, "errors": errors, "transform": transform}


def lsq_affine(source, target):
    """The affine model by numpy: leverages, standardized residuals and the
    standard errors of the matrix, the shift and each axis's scale and
    rotation."""
    s = source - ORIGIN
    t = target - TARGET_ORIGIN
    n = len(s)
    ones, zeros = np.ones(n), np.zeros(n)
    # Unknowns a1, a2, tX, b1, b2, tY: X = tX + a1 x + a2 y, Y = tY + b1 x + b2 y.
    design = np.zeros((2 * n, 6))
    design[0::2] = np.column_stack([s, ones, zeros, zeros, zeros])
    design[1::2] = np.column_stack([zeros, zeros, zeros, s, ones])
    solution = np.linalg.lstsq(design, t.reshape(-1), rcond=None)[0]
    residuals = (t.reshape(-1) - design @ solution).reshape(n, 2)
    m0 = math.sqrt(float(np.sum(residuals ** 2)) / (2 * n - 6))
    inverse = np.linalg.inv(design.T @ design)
    covariance = m0 ** 2 * inverse
    leverage = np.diag(design @ inverse @ design.T)[0::2]
    standardized = np.hypot(residuals[:, 0], residuals[:, 1]) / (m0 * np.sqrt(1 - leverage))
    a1, a2, _, b1, b2, _ = solution
    gradient_x = np.array([-ORIGIN[0], -ORIGIN[1], 1, 0, 0, 0])
    gradient_y = np.array([0, 0, 0, -ORIGIN[0], -ORIGIN[1], 1])

    def spread(gradient):
        return math.sqrt(gradient @ covariance @ gradient)

    # The x axis goes to (a1, b1), the y axis to (a2, b2).
    scale_x, scale_y = math.hypot(a1, b1), math.hypot(a2, b2)
    errors = {
        "matrix": [[spread(np.eye(6)[0]), spread(np.eye(6)[1])],
                   [spread(np.eye(6)[3]), spread(np.eye(6)[4])]],
        "shift_x": spread(gradient_x),
        "shift_y": spread(gradient_y),
        "x_scale_ppm": spread(np.array([a1, 0, 0, b1, 0, 0]) / scale_x) * 1e6,
        "x_rotation_grad": spread(np.array([-b1, 0, 0, a1, 0, 0]) / scale_x ** 2) * 200 / math.pi,
        "y_scale_ppm": spread(np.array([0, a2, 0, 0, b2, 0]) / scale_y) * 1e6,
        # The y axis's rotation atan2(-a2, b2).
        "y_rotation_grad": spread(np.array([0, -b2, 0, 0, a2, 0]) / scale_y ** 2) * 200 / math.pi,
    }
    return {"m0": m0, "leverage": leverage, "standardized": standardized, "errors": errors}


def search(source, target, names):
    """numpy's own search: while some point has w > 3, drop the largest."""
    active = list(range(len(names)))
    steps = []
    while True:
        fit = lsq(source[active], target[active])
        w = fit["standardized"]
        worst = int(np.argmax(w))
        if w[worst] <= THRESHOLD or len(active) < 4:
            return active, steps, fit
        steps.append((names[active[worst]], float(w[worst])))
        del active[worst]


# name, count, seed, planted errors: (where, dX, dY); where is "edge",
# "middle" or an index.
CASES = [
    ("one in the middle", 10, 1, [("middle", 0.5, 0.0)]),
    ("one at the edge", 10, 2, [("edge", 0.0, -0.6)]),
    ("two", 12, 3, [(2, 0.8, 0.0), (7, -0.3, 0.5)]),
    ("one of many", 40, 4, [(17, 0.25, 0.25)]),
]


def run(program, args):
    return subprocess.run([program] + args, capture_output=True, text=True, check=False)


def check(program):
    failures = []

    def expect_near(what, got, want, tolerance):
        if got is None or not abs(got - want) <= tolerance:
            failures.append(f"{what}: {got!r}, numpy {want!r} (tolerance {tolerance})")

    def expect(what, condition, detail=""):
        if not condition:
            failures.append(f"{what} {detail}")

    with tempfile.TemporaryDirectory() as directory:
        for name, count, seed, planted in CASES:
            source0, _ = make_points(count, seed, {})
            errors = {}
            for where, dx, dy in planted:
                index = {"edge": edge_index(source0), "middle": middle_index(source0)}.get(
                    where, where)
                errors[index] = (dx, dy)
            source, target = make_points(count, seed, errors)
            names = [f"P{i + 1}" for i in range(count)]
            control = os.path.join(directory, "punkty.txt")
            with open(control, "w", encoding="utf-8") as file:
                for n, (x, y), (X, Y) in zip(names, source, target):
                    file.write(f"{n} {x:.3f} {y:.3f} {X:.3f} {Y:.3f}\n")
            fitted = os.path.join(directory, "wynik.fit")

            # The plain fit: its statistics, its suspects, status 4 and no file.
            result = run(program, ["fit", "--json", "-i", control, "-o", fitted])
            want = lsq(source, target)
            expect(f"{name}: status", result.returncode == 4, f"{result.returncode} {result.stderr}")
            expect(f"{name}: file written", not os.path.exists(fitted))
            report = json.loads(result.stdout)
            expect(f"{name}: redundancy", report["redundancy"] == want["redundancy"])
            expect_near(f"{name}: m0", report["m0"], want["m0"], 1e-9)
            errors_got = report["standard_errors"]
            for key, tolerance in (("shift_x", 1e-6), ("shift_y", 1e-6)):
                expect_near(f"{name}: error of {key}",
                            errors_got["shift"][key[-1]], want["errors"][key], tolerance)
            expect_near(f"{name}: error of a", errors_got["matrix"][0][0], want["errors"]["a"],
                        1e-12)
            expect_near(f"{name}: error of b", errors_got["matrix"][1][0], want["errors"]["b"],
                        1e-12)
            expect_near(f"{name}: error of the scale", errors_got["scale_ppm"],
                        want["errors"]["scale_ppm"], 1e-6)
            expect_near(f"{name}: error of the rotation", errors_got["rotation"]["grad"],
                        want["errors"]["rotation_grad"], 1e-9)
            for i, entry in enumerate(report["residuals"]):
                expect_near(f"{name}: {entry['name']} leverage", entry["leverage"],
                            want["leverage"][i], 1e-9)
                expect_near(f"{name}: {entry['name']} w", entry["standardized"],
                            want["standardized"][i], 1e-6)
                suspect = bool(want["standardized"][i] > THRESHOLD)
                expect(f"{name}: {entry['name']} suspect", entry["suspect"] == suspect)
            worst = names[int(np.argmax(want["standardized"]))]
            expect(f"{name}: a warning names {worst}",
                   any(f"punkt {worst} podejrzany" in w for w in report["warnings"]),
                   str(report["warnings"]))

            # The search: the same steps as numpy's, the planted points out.
            result = run(program, ["fit", "--json", "--search-gross-errors", "-i", control,
                                   "-o", fitted])
            active, steps, final = search(source, target, names)
            expect(f"{name}: search status", result.returncode == 0, result.stderr)
            expect(f"{name}: search wrote the file", os.path.exists(fitted))
            report = json.loads(result.stdout)
            got_steps = [(s["name"], s["standardized"]) for s in report["search"]]
            expect(f"{name}: search steps", [s[0] for s in got_steps] == [s[0] for s in steps],
                   f"{got_steps} numpy {steps}")
            for (got_name, got_w), (_, want_w) in zip(got_steps, steps):
                expect_near(f"{name}: search step {got_name} w", got_w, want_w, 1e-6)
            planted_names = sorted(names[i] for i in errors)
            expect(f"{name}: the planted points searched out",
                   sorted(e["name"] for e in report["excluded"]) == planted_names,
                   str(report["excluded"]))
            expect_near(f"{name}: m0 after the search", report["m0"], final["m0"], 1e-9)
            excluded = [names.index(e["name"]) for e in report["excluded"]]
            moved = final["transform"](source[excluded])
            for e, i, (X, Y) in zip(report["excluded"], excluded, moved):
                expect_near(f"{name}: {e['name']} vx", e["vx"], target[i][0] - X, 1e-6)
                expect_near(f"{name}: {e['name']} vy", e["vy"], target[i][1] - Y, 1e-6)
                # The planted error shows whole against the fit without it.
                expect_near(f"{name}: {e['name']} |v|", e["v"], math.hypot(*errors[i]), 0.05)
            os.remove(fitted)

            # --exclude by name and by line gives the same fit as numpy without them.
            by_name = ",".join(planted_names)
            by_line = ",".join(f"@{i + 1}" for i in sorted(errors))
            for option in (by_name, by_line):
                result = run(program, ["fit", "--json", "--exclude", option, "-i", control])
                expect(f"{name}: --exclude {option} status", result.returncode == 0,
                       result.stderr)
                report = json.loads(result.stdout)
                keep = [i for i in range(count) if i not in errors]
                without = lsq(source[keep], target[keep])
                expect_near(f"{name}: --exclude {option} m0", report["m0"], without["m0"], 1e-9)
                expect(f"{name}: --exclude {option} by", all(
                    e["by"] == "user" for e in report["excluded"]))

        # The affine model's statistics on the last case's points.
        result = run(program, ["fit", "--json", "--model", "affine", "--accept-suspects",
                               "-i", control])
        expect("affine: status", result.returncode == 0, result.stderr)
        report = json.loads(result.stdout)
        want = lsq_affine(source, target)
        expect_near("affine: m0", report["m0"], want["m0"], 1e-9)
        got = report["standard_errors"]
        for r in range(2):
            for c in range(2):
                expect_near(f"affine: error of matrix[{r}][{c}]", got["matrix"][r][c],
                            want["errors"]["matrix"][r][c], 1e-12)
        expect_near("affine: error of tx", got["shift"]["x"], want["errors"]["shift_x"], 1e-6)
        expect_near("affine: error of ty", got["shift"]["y"], want["errors"]["shift_y"], 1e-6)
        for axis in ("x", "y"):
            expect_near(f"affine: error of the {axis} axis's scale",
                        got[f"{axis}_axis"]["scale_ppm"], want["errors"][f"{axis}_scale_ppm"],
                        1e-6)
            expect_near(f"affine: error of the {axis} axis's rotation",
                        got[f"{axis}_axis"]["rotation"]["grad"],
                        want["errors"][f"{axis}_rotation_grad"], 1e-9)
        for i, entry in enumerate(report["residuals"]):
            expect_near(f"affine: {entry['name']} leverage", entry["leverage"],
                        want["leverage"][i], 1e-9)
            expect_near(f"affine: {entry['name']} w", entry["standardized"],
                        want["standardized"][i], 1e-6)

        # Degenerate fits: refused, the culprit named, no file.
        source, target = make_points(10, 5, {})
        for label, index, value in (("extra digit", 3, f"{source[3][0] * 10:.3f}"),
                                    ("1e308", 6, "1e308")):
            with open(control, "w", encoding="utf-8") as file:
                for i, ((x, y), (X, Y)) in enumerate(zip(source, target)):
                    x_text = value if i == index else f"{x:.3f}"
                    file.write(f"P{i + 1} {x_text} {y:.3f} {X:.3f} {Y:.3f}\n")
            result = run(program, ["fit", "-i", control, "-o", fitted])
            expect(f"{label}: status", result.returncode == 2, result.stderr)
            expect(f"{label}: file written", not os.path.exists(fitted))
            expect(f"{label}: degenerate", "dopasowanie zdegenerowane" in result.stderr,
                   result.stderr)
            expect(f"{label}: culprit", f"winien jest punkt P{index + 1} " in result.stderr,
                   result.stderr)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(sys.argv[1]))
