{"type": "Shader", "name": "Sample/Unlit", "vertex": "Unlit.vert", "fragment": "Unlit.frag", "keywords": []}
