{"type": "Shader", "name": "Sample/Lit", "vertex": "Lit.vert", "fragment": "Lit.frag", "keywords": ["FOG_ON"]}
