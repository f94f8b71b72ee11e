#!/usr/bin/env python3
"""A plain build anywhere: a copy of the sources without .git, configured
and built by CMake alone (no preset) with only a C++ compiler, the
assembler, the linker, ar, CMake and make on the PATH, and Python hidden
from CMake: with GCC and binutils, and with clang, lld and compiler-rt.
The configure neither loads the Debian packaging nor reads the commit's
time; the build makes korval, and its ctest runs the smoke test.  The
other programs' builds (KORVAL_CROSS_BUILDS) load nothing of Debian's
either."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
README = SOURCE / "README.md"
BUILD_TOOLS = ("ar", "cmake", "ctest", "make")
# What the configure says when it loads each of them (cmake/deb.cmake,
# cmake/epoch.cmake).
PACKAGING_SAYS = "KORVAL: the Debian packaging"
EPOCH_SAYS = "KORVAL: the release files' time"


def link_command(build):
    """The command that links korval in BUILD, as CMake's makefiles hold it."""
    return (build / "platform/posix/CMakeFiles/korval.dir/link.txt").read_text()


def source_files():
    """The tree's files: git's in a clone, its MANIFEST's in a source archive."""
    if (SOURCE / ".git").exists():
        listed = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "-z"], check=True,
                                stdout=subprocess.PIPE).stdout.decode().split("\0")
        return [name for name in listed if name]
    return (SOURCE / "MANIFEST").read_text().split()


class NeedCMake(unittest.TestCase):
    """cmake/need-cmake.cmake, which the quick start runs before the presets:
    silent on this CMake; on one too old for them, the plain build's
    commands, the version needed and a failure."""

    def check(self, *definitions):
        return subprocess.run(["cmake"] + list(definitions) + ["-P", str(SOURCE / "cmake/need-cmake.cmake")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def test_this_cmake_passes_and_older_ones_are_told_what_they_need(self):
        done = self.check()
        self.assertEqual((done.returncode, done.stdout), (0, ""))
        for version, refused in (("3.18.4", True), ("3.24.4", True), ("3.25.0", False)):
            with self.subTest(version=version):
                done = self.check("-DKORVAL_CMAKE_VERSION=" + version)
                self.assertEqual(done.returncode != 0, refused, done.stdout)
                if refused:
                    self.assertIn("KORVAL needs CMake 3.25 or later, not %s" % version, done.stdout)
                    self.assertEqual(commands_printed(done.stdout), readme_plain_route())

    def test_the_commands_it_prints_are_the_readmes(self):
        printed = commands_printed(self.check("-DKORVAL_CMAKE_VERSION=3.18.4").stdout)
        self.assertIn("cmake --install build", printed)
        self.assertEqual(printed, readme_plain_route())


def commands_printed(output):
    """The commands that the check prints for the plain build: its lines
    indented by four blanks, without the blanks."""
    return "\n".join(line.strip() for line in output.splitlines() if line.startswith("    "))


def readme_plain_route():
    """The README's commands of the plain build for an older CMake: its
    shell block that configures with "-S . -B build", each line without
    its leading blanks."""
    blocks = re.findall(r"^```sh\n(.*?)^```$", README.read_text(), re.M | re.S)
    route = [block for block in blocks if "cmake -S . -B build" in block]
    if len(route) != 1:
        raise AssertionError("the README has %d blocks of the plain build" % len(route))
    return "\n".join(line.strip() for line in route[0].splitlines())


class PlainTree(unittest.TestCase):
    """A copy of the tree in a scratch folder, with COMPILER_TOOLS and the
    build tools alone on the PATH and COMPILERS (CC, CXX) in the
    environment."""
    COMPILER_TOOLS = ("c++", "g++", "as", "ld")
    COMPILERS = {}

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-plain-"))
        self.addCleanup(shutil.rmtree, self.scratch)
        self.tree = self.scratch / "korval"
        for name in source_files():
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(SOURCE / name, self.tree / name)
        self.assertFalse((self.tree / ".git").exists())
        tools = self.scratch / "tools"
        tools.mkdir()
        for tool in self.COMPILER_TOOLS + BUILD_TOOLS:
            found = shutil.which(tool)
            self.assertIsNotNone(found, tool)
            (tools / tool).symlink_to(found)
        self.environment = dict(self.COMPILERS, PATH=str(tools), HOME=str(self.scratch), LANG="C")

    def run_in(self, folder, *command, **options):
        done = subprocess.run(command, cwd=folder, env=dict(self.environment, **options.pop("env", {})),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **options)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:])
        return done.stdout

    def build_and_smoke_test(self, *definitions):
        """Configures the copy with DEFINITIONS, builds it and runs its
        ctest; answers the build folder."""
        tree = self.tree
        build = self.scratch / "build"

        def run(*command):
            return self.run_in(self.scratch, *command)

        configure = run("cmake", "-S", str(tree), "-B", str(build),
                        "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON", *definitions)
        self.configure_says = configure
        self.assertNotIn(PACKAGING_SAYS, configure)
        self.assertNotIn(EPOCH_SAYS, configure)
        run("cmake", "--build", str(build))
        # The guide's test command, which CMake 3.18 takes too.
        tested = self.run_in(build, "ctest", "--output-on-failure")
        self.assertIn("100% tests passed", tested)
        self.assertIn("smoke", tested)
        version = subprocess.run([str(build / "korval"), "--version"], stdout=subprocess.PIPE,
                                 check=True).stdout
        self.assertTrue(version.startswith(b"KORVAL "), version)
        return build


class PlainBuild(PlainTree):
    """With GCC and binutils."""

    def test_cmake_and_a_compiler_alone_build_and_smoke_test_korval(self):
        build = self.build_and_smoke_test()
        self.assertRegex(link_command(build), r" -nodefaultlibs .* -lc (-lgcc|\S*/libgcc\.a)\s*$")

    def test_the_readmes_commands_for_an_older_cmake_build_run_the_example_and_install(self):
        # As the README prints them, in the unpacked tree; as the user who
        # runs the test (no sudo), into a scratch DESTDIR; the example
        # answered N.
        route = readme_plain_route().replace("sudo ", "")
        root = self.scratch / "root"
        said = self.run_in(self.tree, "/bin/sh", "-c", route, input="N",
                           env={"DESTDIR": str(root)})
        self.assertIn("stamped nothing", said)
        installed = sorted("/" + str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())
        self.assertEqual(installed, ["/usr/local/bin/korval", "/usr/local/share/doc/korval/copyright",
                                     "/usr/local/share/man/man1/korval.1"])
        # The guide's test command, and nothing of CTest's left in the tree.
        tested = self.run_in(self.tree / "build", "ctest")
        self.assertIn("100% tests passed", tested)
        self.assertFalse((self.tree / "Testing").exists())


class PlainClangBuild(PlainTree):
    """The same plain build with LLVM's compiler, linker and run-time library,
    as the developers' guide gives its command line."""
    COMPILER_TOOLS = ("clang", "clang++", "ld.lld")
    COMPILERS = {"CC": "clang", "CXX": "clang++"}

    def test_cmake_and_a_compiler_alone_build_and_smoke_test_korval(self):
        build = self.build_and_smoke_test("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -rtlib=compiler-rt")
        program = str(build / "korval")
        # Linked by lld (no objcopy on the PATH takes its note out), with the
        # C library and compiler-rt's builtins alone and relocations
        # read-only, as GCC's build is with libgcc.
        self.assertRegex(link_command(build),
                         r" -nodefaultlibs .* -lc \S*/libclang_rt\.builtins[^/\s]*\.a\s*$")
        notes = subprocess.run(["readelf", "-p", ".comment", program], stdout=subprocess.PIPE,
                               text=True, check=True).stdout
        self.assertRegex(notes, r"Linker: .*LLD")
        self.assertIn("clang version", notes)
        dynamic = subprocess.run(["readelf", "-d", program], stdout=subprocess.PIPE, text=True,
                                 check=True).stdout
        self.assertEqual(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic),
                         ["libc.so.6"])
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")


class PlainLesserToolchainBuild(PlainTree):
    """The same plain build with GCC behind a wrapper that has no libgcc to
    link (naming no file for it, as GCC does where it is not installed) and
    refuses -z relro (a linker without it): korval links with the
    compiler's default libraries and without -z relro, and the configure
    says both.  (With WHOLE_TOOLCHAIN=1 the wrapper lacks neither.)"""
    WRAPPER = """#!/bin/sh
[ "$WHOLE_TOOLCHAIN" = 1 ] && exec %s "$@"
for argument; do
    case $argument in
    -print-libgcc-file-name) echo libgcc.a; exit 0 ;;
    -lgcc|*/libgcc.a|libgcc.a) echo "ld: cannot find -lgcc" >&2; exit 1 ;;
    *-z,relro*) echo "ld: unknown option: -z relro" >&2; exit 1 ;;
    esac
done
exec %s "$@"
"""

    def setUp(self):
        super().setUp()
        compiler = self.scratch / "tools" / "c++"
        real = compiler.resolve()
        compiler.unlink()
        compiler.write_text(self.WRAPPER % (real, real))
        compiler.chmod(0o755)
        self.environment["CXX"] = "c++"

    def test_cmake_and_a_compiler_alone_build_and_smoke_test_korval(self):
        build = self.build_and_smoke_test()
        self.assertIn("KORVAL: the compiler links no program with the C library and its "
                      "run-time library alone, so korval has its default libraries",
                      self.configure_says)
        self.assertIn("KORVAL: the linker has no -z relro, so korval's relocations stay writable",
                      self.configure_says)
        link = link_command(build)
        self.assertNotIn("-nodefaultlibs", link)
        self.assertNotIn("relro", link)

    def test_a_new_configure_of_the_same_build_asks_the_toolchain_again(self):
        build = self.scratch / "build"

        def configure(**environment):
            self.run_in(self.scratch, "cmake", "-S", str(self.tree), "-B", str(build),
                        "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON", env=environment)
            return link_command(build)
        whole = configure(WHOLE_TOOLCHAIN="1")
        self.assertIn("-nodefaultlibs", whole)
        self.assertIn("relro", whole)
        lesser = configure()
        self.assertNotIn("-nodefaultlibs", lesser)
        self.assertNotIn("relro", lesser)


class FortifyLevel(unittest.TestCase):
    """korval's sources are compiled with _FORTIFY_SOURCE at level 2, unless
    the flags given (a distribution's) or the compiler itself set a level of
    their own, which then stays as given."""
    # A compiler that fortifies whatever it optimises, as some
    # distributions build theirs to.
    FORTIFYING_COMPILER = """#!/bin/sh
for argument; do
    case $argument in
    -O[1-3s]|-Ofast) exec %s -D_FORTIFY_SOURCE=3 "$@" ;;
    esac
done
exec %s "$@"
"""

    def compile_command(self, *definitions, build=None):
        """A compile command of korval's after a configure with DEFINITIONS,
        in a new build folder or in BUILD again."""
        if build is None:
            build = Path(tempfile.mkdtemp(prefix="korval-fortify-"))
            self.addCleanup(shutil.rmtree, build)
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"] + list(definitions),
                       stdout=subprocess.DEVNULL, check=True)
        self.build = build
        commands = json.loads((build / "compile_commands.json").read_text())
        return next(c["command"] for c in commands if c["file"].endswith("platform/posix/files.cpp"))

    def test_level_2_where_none_is_given_and_the_given_level_else(self):
        self.assertIn(" -D_FORTIFY_SOURCE=2 ", self.compile_command())
        given = self.compile_command("-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=3")
        self.assertIn("-D_FORTIFY_SOURCE=3", given)
        self.assertNotIn("-D_FORTIFY_SOURCE=2", given)
        self.assertNotIn("-U_FORTIFY_SOURCE", given)

    def test_a_level_given_at_a_new_configure_of_the_same_build_stays(self):
        self.assertIn(" -D_FORTIFY_SOURCE=2 ", self.compile_command())
        given = self.compile_command("-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=3", build=self.build)
        self.assertIn("-D_FORTIFY_SOURCE=3", given)
        self.assertNotIn("-D_FORTIFY_SOURCE=2", given)
        again = self.compile_command("-DCMAKE_CXX_FLAGS=", build=self.build)
        self.assertIn(" -D_FORTIFY_SOURCE=2 ", again)

    def test_none_where_the_compiler_fortifies_of_itself(self):
        tools = Path(tempfile.mkdtemp(prefix="korval-fortifying-"))
        self.addCleanup(shutil.rmtree, tools)
        compiler = tools / "c++"
        real = shutil.which("c++")
        compiler.write_text(self.FORTIFYING_COMPILER % (real, real))
        compiler.chmod(0o755)
        command = self.compile_command("-DCMAKE_CXX_COMPILER=%s" % compiler)
        self.assertIn("-O", command)
        self.assertNotIn("_FORTIFY_SOURCE", command)


class CrossBuildsAlone(unittest.TestCase):
    """KORVAL_CROSS_BUILDS alone configures the other programs' builds and
    loads nothing of Debian's: no packaging, no commit time, no deb or
    dist target, no build of a Debian package's program."""

    def test_the_other_programs_come_without_the_debian_packaging(self):
        build = Path(tempfile.mkdtemp(prefix="korval-cross-"))
        self.addCleanup(shutil.rmtree, build)
        done = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build),
                               "-DKORVAL_CROSS_BUILDS=ON"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:])
        self.assertNotIn(PACKAGING_SAYS, done.stdout)
        self.assertNotIn(EPOCH_SAYS, done.stdout)
        targets = subprocess.run(["cmake", "--build", str(build), "--target", "help"],
                                 stdout=subprocess.PIPE, text=True, check=True).stdout
        names = re.findall(r"^\.\.\. (\S+)", targets, re.M)
        for wanted in ("korval_dos", "korval_windows", "korval_linux-armel"):
            self.assertIn(wanted, names)
        for unwanted in ("deb", "dist", "korval_deb-i386", "man_page"):
            self.assertNotIn(unwanted, names)


class ProductPresets(unittest.TestCase):
    """The presets dos and windows build the product alone: its program,
    and no test program (those come with the test and release builds)."""

    def test_each_builds_its_program_and_no_test_program(self):
        scratch = Path(tempfile.mkdtemp(prefix="korval-product-"))
        self.addCleanup(shutil.rmtree, scratch)
        for preset, extension, program in (("dos", ".COM", "KORVAL.COM"),
                                           ("windows", ".exe", "korval.exe")):
            with self.subTest(preset=preset):
                build = scratch / preset
                for command in (["cmake", "--preset", preset, "-B", str(build)],
                                ["cmake", "--build", str(build)]):
                    done = subprocess.run(command, cwd=SOURCE, stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT, text=True)
                    self.assertEqual(done.returncode, 0, done.stdout[-2000:])
                built = sorted(p.name for p in build.rglob("*" + extension)
                               if "CMakeFiles" not in p.parts)   # not CMake's own checks
                self.assertEqual(built, [program])


if __name__ == "__main__":
    unittest.main(verbosity=2)
