#!/usr/bin/env python3
"""Remakes the seeds that the sample game's scene files give the scene fuzz targets.

From the generated program folder: every scene file whole (SceneFile), every click and use script
of its item states (ActionGroup), and the first layer element of each kind with its painted-layer
names put onto the QuestLayer target's own records (QuestLayer). Build the content first, e.g.
    fuzz/make-content-seeds.py build/Debug/game
"""
import copy
import os
import sys
import xml.etree.ElementTree as ET

SCENES = ("hall", "gallery", "workshop")
LAYER_TAGS = ("Image", "Anim", "Particles", "Text", "SeaBack")
# The QuestLayer target's records: a plain picture, a second one and a two-frame folder.
LAYER_NAMES = {"image": "back", "anim_mask": "door/", "insert_after": "key", "insert_before": "key",
               "align_layer": "back"}


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def inner_xml(element):
    return "".join(ET.tostring(child, encoding="unicode") for child in element)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    game = sys.argv[1]
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    written = 0
    layers = {}
    for scene in SCENES:
        path = os.path.join(game, "data", "scenes", scene + ".xml")
        with open(path, encoding="windows-1251") as source:
            text = source.read()
        write(os.path.join(corpus, "SceneFile", "sample_" + scene + ".xml"), text)
        written += 1
        root = ET.fromstring(text.encode("windows-1251"))
        for item in root.iter("Item"):
            for state in item.findall("State"):
                scripts = state.findall("OnClick") + state.findall("OnUse")
                for n, script in enumerate(scripts):
                    if len(script) == 0:
                        continue
                    name = "sample_%s_%s_%s_%s%d.xml" % (scene, item.get("name"), state.get("name"),
                                                         script.tag.lower(), n)
                    write(os.path.join(corpus, "ActionGroup", name), inner_xml(script) + "\n")
                    written += 1
                for child in state:
                    if child.tag in LAYER_TAGS and child.tag not in layers:
                        layers[child.tag] = copy.deepcopy(child)
    for tag, element in sorted(layers.items()):
        for attribute, name in LAYER_NAMES.items():
            if element.get(attribute) is not None:
                element.set(attribute, name)
        write(os.path.join(corpus, "QuestLayer", "sample_" + tag.lower() + ".xml"),
              ET.tostring(element, encoding="unicode").strip() + "\n")
        written += 1
    missing = [tag for tag in LAYER_TAGS if tag not in layers]
    if missing:
        print("the sample has no layer of kind " + ", ".join(missing), file=sys.stderr)
        return 1
    print("%d seeds written" % written)
    return 0


if __name__ == "__main__":
    sys.exit(main())
